#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "run/DailySea.h"
#include "run/RunContext.h"

class GameSection;
struct SectionKind;

// The section factory: draws the next kind by the rising difficulty, makes its section from the
// kind's descriptor (SectionKinds.h) with the companions it calls for, and pools the sections so
// no tick of a run makes one. The run keeps one for the game's life.
class SectionFactory {
 public:
  explicit SectionFactory(RunContext& context);
  ~SectionFactory();
  SectionFactory(const SectionFactory&) = delete;
  SectionFactory& operator=(const SectionFactory&) = delete;

  // The next unforced request is the run's first and yields coins.
  bool firstSection = true;
  // The difficulty D: draws are uniform over [0, D). The run raises it every tick up to
  // maxDifficulty().
  double currentMaxSectionDifficulty = 2;
  // Type returned by the previous request; -1 for none. The run clears it every tick.
  int lastSection = -1;

  // A daily run's date: each batch is then drawn from a stream of its own, seeded by the date and
  // the batch's number (counted from 0 in every run), and the run's stream is left as it was.
  std::optional<game::daily::Date> dailySea;
  int batchNumber = 0;

  // The difficulty's ceiling (MAXDIFF): every kind can be drawn.
  static int maxDifficulty();

  // A new section, set up at the view's corner (x, y) over a sea floor at depth. A second section
  // (a companion) takes forcedType; a forced type other than COINS clears the memory of the
  // previous request. Kinds the descriptors exclude (by the hero's add-on or the sleeping pills)
  // are drawn again, and so is a number no kind has.
  std::shared_ptr<GameSection> getNewSection(double x, double y, int depth, bool secondSection = false,
                                             int forcedType = 0);
  // A new batch when the list is empty: the drawn section, then the companion its kind names, and
  // a dense mine field with every batch under the mayhem upgrade unless the kind ends the batch.
  void spawnBatch(std::vector<std::shared_ptr<GameSection>>& sections, double xPos, double yPos, int waterDepth);
  // Makes, once per game, as many sections, items and clips of every kind as can be out at
  // once (the descriptors' pool needs), so no later tick of any run has to make one.
  void prepare();

 private:
  void drawBatch(std::vector<std::shared_ptr<GameSection>>& sections, double xPos, double yPos, int waterDepth);
  std::shared_ptr<GameSection> construct(const SectionKind& kind);
  bool excluded(int s) const;

  RunContext& ctx_;
  // The sections made so far, by kind (one is free again once only its pool holds it), and whether
  // prepare() has filled them.
  std::vector<std::vector<std::shared_ptr<GameSection>>> pools_;
  bool prepared_ = false;
};
