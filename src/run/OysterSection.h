#pragma once
#include "run/GameSection.h"

// An oyster on the seabed, open with its pearl until it snaps shut.
class OysterSectionItem : public SectionItem {
 public:
  using SectionItem::SectionItem;

  bool open = true;      // has not started to close
  bool hasPearl = true;
  int openCountDown = OPENTICKS;  // runs once the pearl is gone; at 0 the oyster closes
  // The run's poison pills keep it open; set by the section before each walk.
  bool poisonPills = false;

  static constexpr int OPENTICKS = 8;

  void update() override;
  // The shell child of the clip, or null without a clip.
  rt::MovieClip* shell() const;
};

// Two to four oysters on the seabed, each with a pearl worth 25 coins. An oyster closes when the
// fish dips close to it or eight ticks after its pearl went; from the shell's fourth frame on it
// bites a fish in reach. With the poison pills they stay open.
class OysterSection : public GameSection {
 public:
  static constexpr ScanWindow WINDOW{130, 115, 0, 192, 115};
  static constexpr int REACHX = 120, REACHABOVE = 120;  // |dx| < REACHX, dy >= -REACHABOVE
  static constexpr int CLOSEABOVE = 64;  // the fish dipping lower than this sets the closing off
  static constexpr int PEARLREACH = 48;  // |dx| below it takes the pearl
  static constexpr int PEARLVALUE = 25;
  static constexpr int SPARKLEABOVE = 76;
  static constexpr int OPENFRAME = 1, BITEFRAME = 4, SHUTFRAME = 8;  // shell frames

  explicit OysterSection(RunContext& context);
  // What the kind is (SectionKind.h).
  static const SectionKind KIND;
  void init(double x, double y, int depth) override;
  void update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero) override;

 private:
  void meet(int i, rt::DisplayObjectContainer& container, YourPlib& hero);
};
