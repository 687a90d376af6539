/*
 * Keeps a burst as parallel lists and turns them into motion and pixels. A kind's newEffect
 * empties the lists, adds speeds, derives positions from them, then sets life and images. After
 * that, update() runs once a tick, followed by render() while life remains.
 */
#include "render/BlittedParticleEffect.h"

#include <algorithm>
#include <utility>

#include "facts/Config.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Bitmap.h"
#include "platform/services/Random.h"
#include "preRenderer/ClipPreRenderer.h"
#include "facts/RunConstants.h"

namespace {

const std::string PARTICLESCLIP = "particles";

}  // namespace

BlittedParticleEffect::BlittedParticleEffect(GameParts& parts)
    : parts_(parts), fadeWrapper_(std::make_shared<rt::Bitmap>()) {}

BlittedParticleEffect::~BlittedParticleEffect() = default;

void BlittedParticleEffect::newEffect(double, double) {
  bitmaps.clear();
  xPoses.clear();
  yPoses.clear();
  vxs.clear();
  vys.clear();
}

// The rows are shapes scaled by power: with power 5, ax -0.8 and bx -0.3 give a sideways speed
// between -4 and -5.5.
void BlittedParticleEffect::addParticles(const SpeedRow* rows, int count, double power) {
  for (int i = 0; i < count; ++i) {
    const SpeedRow& row = rows[i];
    const double vx = power * (row.ax + row.bx * parts_.random->random());
    const double vy = power * (row.ay + row.by * parts_.random->random());
    vxs.push_back(vx);
    vys.push_back(vy);
  }
}

// Sizes the positions from the speeds, so it must follow addParticles; called earlier, it would
// leave no positions and nothing would be drawn.
void BlittedParticleEffect::initStandardParticlePoses(double worldX, double worldY) {
  xPoses.resize(vxs.size());
  yPoses.resize(vys.size());
  for (size_t i = 0; i < vxs.size(); ++i) {
    xPoses[i] = worldX + vxs[i];
    yPoses[i] = worldY + vys[i];
  }
}

void BlittedParticleEffect::randomiseBitmaps() {
  const int n = int(bitmaps.size());
  // With no images, the range 0 to n - 1 below would be empty.
  if (n == 0) return;
  for (int k = 0; k < 2 * n; ++k) {
    const int a = parts_.random->intRange(0, n - 1);
    const int b = parts_.random->intRange(0, n - 1);
    if (a != b) std::swap(bitmaps[size_t(a)], bitmaps[size_t(b)]);
  }
}

void BlittedParticleEffect::update() {
  if (life <= 0) return;
  --life;
  // Position moves by the old speed before damping and gravity change it, so the first update
  // repeats the starting step exactly.
  for (size_t i = 0; i < xPoses.size(); ++i) {
    xPoses[i] += vxs[i];
    yPoses[i] += vys[i];
    vxs[i] *= dampingMult;
    vys[i] += Config::GRAVITY * gravityFactor;
  }
}

void BlittedParticleEffect::render(rt::BitmapData& target, double worldX, double worldY) const {
  const size_t n = std::min(bitmaps.size(), xPoses.size());
  for (size_t i = 0; i < n; ++i) {
    const rt::BitmapData* image = bitmaps[i].get();
    if (!image) continue;
    const double vx = xPoses[i] - worldX, vy = yPoses[i] - worldY;
    if (!(vx > -image->width() && vx < game::VIEWWIDTH && vy > -image->height() &&
          vy < game::VIEWHEIGHT))
      continue;
    // A plain copy serves until life falls to 4; then opacity steps 0.8, 0.6, 0.4, 0.2.
    if (life > FADETICKS) {
      target.copyPixels(*image, image->rect(), rt::Point{vx, vy}, true);
      continue;
    }
    fadeWrapper_->setBitmapData(bitmaps[i]);
    fadeShift_.tx = vx;
    fadeShift_.ty = vy;
    target.draw(*fadeWrapper_, fadeShift_, rt::ColorTransform{1, 1, 1, float(0.2 * life)});
  }
}

std::shared_ptr<rt::BitmapData> BlittedParticleEffect::particleImage(const std::string& state) const {
  auto frame = parts_.preRenderer->getPreRenderedFrame(PARTICLESCLIP, state, 1);
  return frame ? frame->frameData : nullptr;
}
