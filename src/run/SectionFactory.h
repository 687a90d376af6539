#pragma once
#include <memory>
#include <vector>

class GameSection;
struct GameParts;

// The section factory: draws the next kind by the rising difficulty, makes its section from the
// kind's descriptor (SectionKinds.h) with the companions it calls for, and pools the sections so
// no tick of a run makes one.
class SectionFactory {
 public:
  // The next unforced request is the run's first and yields coins.
  static bool firstSection;
  // The difficulty D: draws are uniform over [0, D). The run raises it every tick up to
  // maxDifficulty().
  static double currentMaxSectionDifficulty;
  // Type returned by the previous request; -1 for none. The run clears it every tick.
  static int lastSection;

  // The difficulty's ceiling (MAXDIFF): every kind can be drawn.
  static int maxDifficulty();

  // A new section, set up at the view's corner (x, y) over a sea floor at depth. A second section
  // (a companion) takes forcedType; a forced type other than COINS clears the memory of the
  // previous request. Kinds the descriptors exclude (by the hero's add-on or the sleeping pills)
  // are drawn again, and so is a number no kind has.
  // The game's parts say what the hero wears and which world is bought.
  static std::shared_ptr<GameSection> getNewSection(GameParts& parts, double x, double y, int depth,
                                                    bool secondSection = false, int forcedType = 0);
  // A new batch when the list is empty: the drawn section, then the companion its kind names, and
  // a dense mine field with every batch under the mayhem upgrade unless the kind ends the batch.
  static void spawnBatch(GameParts& parts, std::vector<std::shared_ptr<GameSection>>& sections, double xPos,
                         double yPos, int waterDepth);
  // Makes, once per process, as many sections, items and clips of every kind as can be out at
  // once (the descriptors' pool needs), so no later tick of any run has to make one.
  static void prepare();
  // Back to the process-start state: no sections, items or clips kept.
  static void reset();
};
