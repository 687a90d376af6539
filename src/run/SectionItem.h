#pragma once
#include <memory>

namespace rt {
class MovieClip;
class Random;
}  // namespace rt

// One thing a section lays out in the sea: a coin, a mine, an anemone... Positions are whole
// world units; storing a fraction drops it toward zero, as the drift and the magnet rely on.
class SectionItem {
 public:
  SectionItem() = default;
  SectionItem(int x, int y) : worldX(x), worldY(y) {}
  virtual ~SectionItem();

  int worldX = 0, worldY = 0;
  bool live = true;
  // The item's clip while it is near the view; none while it is off view.
  std::shared_ptr<rt::MovieClip> clip;

  // Once, after the layout has set the position; draws from the run's random source.
  virtual void init(rt::Random& /*random*/) {}
  // Once per tick, for kinds that move by themselves.
  virtual void update() {}

  // Stores a position, dropping the fraction toward zero.
  void setWorldX(double x) { worldX = static_cast<int>(x); }
  void setWorldY(double y) { worldY = static_cast<int>(y); }

  // Set by the item scan; the section takes marked items out after its walk.
  bool markedForRemoval = false;
};
