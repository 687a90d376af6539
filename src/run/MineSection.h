#pragma once
#include "run/GameSection.h"
#include "run/WanderingDrift.h"

class MineSectionItem : public SectionItem, public WanderingDrift {
 public:
  using SectionItem::SectionItem;
  // Draws the drift.
  void init(rt::Random& random) override { setUpDrift(random, MINEROTATION); }
  // One tick of drift.
  void update() override { advanceDrift(worldX, worldY); }
};

// Mines scattered through the open water, each wandering on its own. One the hero touches
// explodes and costs a life. As a companion (an angler's field, the mayhem upgrade) it is dense.
class MineSection : public GameSection {
 public:
  explicit MineSection(RunContext& context);
  // What the kind is (SectionKind.h).
  static const SectionKind KIND;

  bool extraMines = false;  // the dense companion field: exactly 16 mines, a view further on
  static constexpr int DENSECOUNT = 16;
  static constexpr ScanWindow WINDOW{80, 0, 80, 0, 80};
  // The mine's centre from its clip's top-left origin, and the reach of its hit test.
  static constexpr int CENTRE = 35, HITCENTREY = 33, REACH = 48;

  void init(double x, double y, int depth) override;
  void update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero) override;
};
