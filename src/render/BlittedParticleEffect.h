#pragma once
#include <memory>
#include <string>
#include <vector>

#include "general/GameParts.h"
#include "platform/bitmap/Geom.h"

namespace rt {
class Bitmap;
class BitmapData;
}  // namespace rt

// A short burst of pre-rendered images flying apart from one world point and fading over its
// last ticks. The kinds fill in the particles; the base moves, ages and draws them.
class BlittedParticleEffect {
 public:
  // Ticks of `life` left at which drawing turns to fading, 0.2 of opacity per tick.
  static constexpr int FADETICKS = 4;

  // Draws from the game's random source and shows the game's pre-rendered particle art.
  explicit BlittedParticleEffect(GameParts& parts);
  virtual ~BlittedParticleEffect();

  // Parallel lists, one entry per particle. A null image is a particle without art: it moves but
  // is never drawn.
  std::vector<std::shared_ptr<rt::BitmapData>> bitmaps;
  std::vector<double> xPoses, yPoses;  // world position of each image's top-left corner
  std::vector<double> vxs, vys;        // movement per tick
  int life = 0;                        // ticks left
  double gravityFactor = 0;            // share of Config::GRAVITY added to each downward speed per tick
  double dampingMult = 1;              // applied to each sideways speed per tick

  // The base empties the five lists (keeping their storage, so a reused effect allocates nothing);
  // each kind then makes its particles.
  virtual void newEffect(double worldX, double worldY);
  // One tick of movement and ageing; an effect with no life left stands still.
  void update();
  // Draws every particle that overlaps the view, camera at (worldX, worldY).
  void render(rt::BitmapData& target, double worldX, double worldY) const;
  // Puts every particle one step out from the point.
  void initStandardParticlePoses(double worldX, double worldY);
  // Shuffles which particle shows which image.
  void randomiseBitmaps();

 protected:
  // One particle's speeds: x = power * (ax + bx * r), y = power * (ay + by * r), each r a fresh
  // uniform draw, x's first.
  struct SpeedRow {
    double ax, bx, ay, by;
  };
  // Appends one particle per row (positions come from initStandardParticlePoses).
  void addParticles(const SpeedRow* rows, int count, double power);
  // Frame 1 of a state of the pre-rendered "particles" clip, or null while it is not converted.
  std::shared_ptr<rt::BitmapData> particleImage(const std::string& state) const;

  GameParts& parts_;

 private:
  // Fading images are shown through one holder at one translation, reused for every particle.
  std::shared_ptr<rt::Bitmap> fadeWrapper_;
  mutable rt::Matrix fadeShift_;
};
