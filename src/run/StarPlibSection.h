#pragma once
#include "run/GameSection.h"
#include "run/WanderingDrift.h"

// A starfish adrift: it wanders and spins like a mine, with a livelier spin.
class StarPlibSectionItem : public SectionItem, public WanderingDrift {
 public:
  using SectionItem::SectionItem;
  static constexpr Rotation STARROTATION{60, -30, 3, 2, 0.1, 0.05};
  void init(rt::Random& random) override { setUpDrift(random, STARROTATION); }
  void update() override { advanceDrift(worldX, worldY); }
};

// Four to nine starfish drifting ahead. They clamp onto the lone eyeball and kill it; a fish with
// more lives swims through them, unless it wears a working metal jaw, which eats every starfish
// it meets.
class StarPlibSection : public GameSection {
 public:
  static constexpr ScanWindow WINDOW{70, 70, 70, 70, 224};
  static constexpr int REACH = 40;  // on both axes, centre to hero, exclusive
  static constexpr int DRIFTING = 1, CLAMPED = 2;  // frames of the clip

  explicit StarPlibSection(RunContext& context);
  // What the kind is (SectionKind.h).
  static const SectionKind KIND;
  void init(double x, double y, int depth) override;
  void update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero) override;

  // The hero wears the metal jaw and it still works.
  static bool jawWorks(const YourPlib& hero);

 private:
  void meet(int i, rt::DisplayObjectContainer& container, YourPlib& hero);
};
