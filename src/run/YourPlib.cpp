#include "run/YourPlib.h"

#include <string>

#include "facts/Config.h"
#include "general/Trig.h"
#include "platform/library/Library.h"
#include "general/GameParts.h"
#include "progress/PlibShop.h"
#include "render/BlittedParticleEffectManager.h"
#include "progress/PlibStats.h"
#include "run/DrubbleMain.h"
#include "progress/Missions.h"
#include "run/ClipPool.h"

namespace {

// Under water the player may not steer beyond this heading either way.
constexpr double STEERLIMIT = 60;
// Above this much out-of-water time over the run (ten seconds) the mission is won.
constexpr int TENSECONDS = 300;

int startMissionOf(int addOn) {
  switch (addOn) {
    case PlibShop::JAW: return PlibStats::STARTWITHJAW;
    case PlibShop::GREASE: return PlibStats::STARTWITHOIL;
    case PlibShop::FIN: return PlibStats::STARTWITHSHARKFIN;
    case PlibShop::MAGNET: return PlibStats::STARTWITHMAGNET;
    case PlibShop::HELMET: return PlibStats::STARTWITHHELMET;
    default: return 0;
  }
}

}  // namespace

bool YourPlib::addOnWorks(const RunContext& context) { return !context.run.thePlib || context.run.thePlib->addOnActive; }

void YourPlib::init(rt::DisplayObjectContainer& container, double startHeight) {
  wx = -64;
  wy = startHeight;
  vx = pspeed;
  vy = 0;

  const PlibShop& shop = *ctx_->parts.shop;
  plibClip = ctx_->parts.clipPool->take("plib" + std::to_string(shop.equippedPlib));
  // Without the art the fish still swims: an empty clip keeps its heading and visibility.
  if (!plibClip) plibClip = std::make_shared<rt::MovieClip>();
  plibClip->gotoAndStop(1);
  placeClip();
  if (auto addons = addOnsClip()) addons->gotoAndStop(shop.equippedAddOn + 1);

  if (int mission = startMissionOf(shop.equippedAddOn)) game::awardMission(parts(), mission);
  addOnActive = true;
  container.addChild(plibClip);
  Trig::setup();
}

void YourPlib::placeClip() {
  plibClip->setX(wx);
  plibClip->setY(wy);
}

std::shared_ptr<rt::MovieClip> YourPlib::addOnsClip() const {
  return plibClip ? plibClip->child<rt::MovieClip>("addons") : nullptr;
}

void YourPlib::rotatePlib(int direction) {
  if (wx < 0 || lostControl) return;
  if (direction == 1 && wy > d_ - 80) return;  // no diving into the sea floor

  double step = rspeed;
  if (!underWater) {
    step = 2 * rspeed;
    rotatedOutOfWater -= 8 * direction;
    if (rotatedOutOfWater > 180) game::awardMission(parts(), PlibStats::SOMERSAULT);
    if (rotatedOutOfWater > 810) game::awardMission(parts(), PlibStats::TRIPLESOMERSAULT);
  }

  const double h = heading();
  bool turn = !underWater || (direction == -1 && h > -STEERLIMIT) || (direction == 1 && h < STEERLIMIT);
  if (!turn) return;
  setHeading(h + step * direction);
  r = true;
}

void YourPlib::update(int seaFloor) {
  if (killed) {
    vy = 0;
    wx += vx;
    placeClip();
    plibClip->setVisible(false);
    return;
  }

  if (!underWater) {
    ctx_->run.timeOutOfWater += 1;
    if (ctx_->run.timeOutOfWater > TENSECONDS) game::awardMission(parts(), PlibStats::TENSECSOUTOFWATER);
  } else {
    rotatedOutOfWater = 0;
  }

  if (lostControl) {
    vx = lostControlVx;
    vy = lostControlVy;
    setHeading(heading() + 3 * rspeed);
    wx += vx;
    wy += vy;
    placeClip();
    if (!mustLeaveWater) lostControlCountdown -= 1;
    if (!underWater || lostControlCountdown <= 0) {
      lostControl = false;
      lostControlCountdown = 0;
      plibClip->setVisible(true);
    }
    // A held fish's invulnerability waits until it is free again.
    return;
  }

  d_ = seaFloor;
  if (underWater) {
    double h = heading();
    if (h < -STEERLIMIT || h > STEERLIMIT || (h > -8 && wy > seaFloor - 50)) {
      // Out of range or scraping the floor: the fish pulls its nose up on its own.
      setHeading(h - 2 * rspeed);
      h = heading();
      if (wy > seaFloor - 80) {
        vx += (pspeed * Trig::getCos(h) - vx) / 2;
        vy += (pspeed * Trig::getSin(h) - vy) / 2;
      }
      vy *= 0.95;
    } else {
      vx += (pspeed * Trig::getCos(h) - vx) / 3;
      vy += (pspeed * Trig::getSin(h) - vy) / 3;
    }
  } else {
    vy += ctx_->run.plibWings ? Config::GRAVITY / 2 : Config::GRAVITY;
    const double h = heading();
    if (!r && vy > 0 && h > -90 && h < STEERLIMIT) setHeading(h + rspeed);  // the nose dips as it falls
  }

  wx += vx;
  wy += vy;
  placeClip();
  r = false;

  if (hitCountDown > 0) {
    hitCountDown -= 1;
    // Flicker while invulnerable: hidden on odd counts.
    plibClip->setVisible(hitCountDown <= 0 || hitCountDown % 2 == 0);
  }
}

void YourPlib::registerHit() {
  if (ctx_->run.headStart > 0) {
    // The head start makes the fish untouchable; it only flickers.
    if (hitCountDown <= 0) hitCountDown = 2;
    return;
  }
  if (lives > 1 && hitCountDown <= 0) {
    hitCountDown = 90;
    auto addons = addOnsClip();
    if (addOnActive && parts().shop->equippedAddOn == PlibShop::HELMET) {
      addOnActive = false;
      if (addons) addons->gotoAndStop(1);
      return;
    }
    lives -= 1;
    plibClip->nextFrame();
    ctx_->run.particles.newPlibBitsEffect(wx, wy, parts().shop->equippedPlib);
    addons = addOnsClip();  // the next look may carry its own add-on holder
    if (lives <= 1) {
      addOnActive = false;
      if (addons) addons->gotoAndStop(1);
    } else if (parts().shop->equippedAddOn == PlibShop::GREASE && addons) {
      if (auto grease = addons->child<rt::MovieClip>("grease")) grease->gotoAndStop(2);
    }
    return;
  }
  if (hitCountDown <= 0) killed = true;
}
