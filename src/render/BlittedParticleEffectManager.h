#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "render/BlittedParticleEffect.h"

namespace rt {
class BitmapData;
}
class SoundController;

// The live particle effects of the current run; the run keeps one for the game's life.
class BlittedParticleEffectManager {
 public:
  explicit BlittedParticleEffectManager(GameParts& parts) : parts_(parts) {}
  BlittedParticleEffectManager(const BlittedParticleEffectManager&) = delete;
  BlittedParticleEffectManager& operator=(const BlittedParticleEffectManager&) = delete;

  // In order of creation; absent until the first run starts, so nothing is made before it.
  std::optional<std::vector<std::shared_ptr<BlittedParticleEffect>>> liveEffects;

  // A fresh empty list; the effects of an earlier run are dropped. Called at every run start.
  void init();
  // Each makes its effect at the world point, when there is a list; the explosion also sounds
  // (through the game's sounds), the bits wear the skin (PlibShop's numbers).
  void newMineExplosion(double worldX, double worldY);
  void newSmokeEffect(double worldX, double worldY);
  void newPlibBitsEffect(double worldX, double worldY, int skin);
  // Newest first: ages every effect, draws those still alive into target (camera at worldX,
  // worldY) and removes the rest. So the oldest live effect ends up on top.
  void updateAndRender(rt::BitmapData& target, double worldX, double worldY);

  // Makes `perKind` effects of each kind ahead of use, their lists with room for their particles,
  // so a run's busiest moments make none. Once per game; later calls do nothing.
  void prepare(int perKind);

 private:
  GameParts& parts_;
  // Effects whose life ran out or whose run ended, kept for reuse so making one allocates nothing.
  std::vector<std::shared_ptr<BlittedParticleEffect>> retired_;
  // A spare or new effect of the kind, set up by `before` and then made at the world point.
  template <class Kind, class Before>
  void add(double worldX, double worldY, Before before);
  template <class Kind>
  void add(double worldX, double worldY) {
    add<Kind>(worldX, worldY, [](Kind&) {});
  }
  template <class Kind>
  void makeSpare(int count);
  bool prepared_ = false;
};
