#pragma once
#include "run/GameSection.h"

class TentieSectionItem : public SectionItem {
 public:
  using SectionItem::SectionItem;
  bool gotPlib = false;      // holding the hero
  int spitOutCountDown = 0;  // ticks until the held hero is spat out
  int type = 0;              // look, 0 to 2 (clip frame type + 1)
};

// Sea anemones on the seabed. One the hero touches catches it: a life lost, held and dragged down
// for ten ticks, then spat upwards out of the water. The oil keeps them out of play altogether.
class TentieSection : public GameSection {
 public:
  explicit TentieSection(RunContext& context);
  // What the kind is (SectionKind.h).
  static const SectionKind KIND;

  static constexpr ScanWindow WINDOW{250, 250, 0, 350, 250};
  static constexpr int ABOVESEABED = 32;  // an anemone's origin above the sea floor
  static constexpr int HOLDTICKS = 10;

  void init(double x, double y, int depth) override;
  void update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero) override;

 private:
  void hold(TentieSectionItem& a, YourPlib& hero);
  void tryCatch(TentieSectionItem& a, YourPlib& hero);
};
