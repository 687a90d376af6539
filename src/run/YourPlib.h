#pragma once
#include <memory>

#include "platform/display/MovieClip.h"
#include "run/RunContext.h"

struct GameParts;

// The player's fish: position, velocity and heading (its clip's rotation), three lives shown by
// the clip's look, the add-on it wears, swimming, flying, being held by a hazard, and the hits.
class YourPlib {
 public:
  explicit YourPlib(RunContext& context) : ctx_(&context) {}

  // The game's parts and the run it swims in.
  RunContext& ctx() const { return *ctx_; }
  // The game the fish swims in: its shop says what it wears, its statistics take its missions.
  GameParts& parts() const { return ctx_->parts; }

  double wx = -64, wy = 0;
  double vx = 10, vy = 0;
  double pspeed = 10;  // length of the velocity steering aims for under water
  double rspeed = 4;   // degrees per turning step under water (twice that in the air)
  std::shared_ptr<rt::MovieClip> plibClip;
  int lives = 3;  // 3, 2 or 1; the hit on the last one sets killed instead
  bool killed = false;
  int hitCountDown = 0;  // ticks of invulnerability left
  bool underWater = true;
  int waterStateDelayCount = 0;
  bool lostControl = false;
  int lostControlCountdown = 0;
  double lostControlVx = 0, lostControlVy = 0;
  bool mustLeaveWater = false;  // the hold lasts until the fish is out of the water
  double rotatedOutOfWater = 0;  // net nose-up degrees since the fish last was under water
  bool r = false;  // turned by the player in this tick
  int d_ = 0;      // sea-floor depth of the last ordinary update

  // The equipped add-on still works (set at every run start).
  bool addOnActive = true;
  // The run's hero's add-on works (true before the first run has a hero), for the factory's draws.
  static bool addOnWorks(const RunContext& context);

  // Creates the skin's clip, puts it in the container and awards the starting add-on's mission.
  void init(rt::DisplayObjectContainer& container, double startHeight);
  // One turning step: -1 nose up, +1 nose down.
  void rotatePlib(int direction);
  // One tick of movement over a sea floor at depth seaFloor.
  void update(int seaFloor);
  // The fish touched a hazard.
  void registerHit();

  // Heading in degrees, clockwise, 0 pointing right; kept within -180..180 by the clip.
  double heading() const { return plibClip ? plibClip->rotation() : 0; }
  void setHeading(double deg) {
    if (plibClip) plibClip->setRotation(deg);
  }

 private:
  RunContext* ctx_;
  void placeClip();
  std::shared_ptr<rt::MovieClip> addOnsClip() const;
};
