/*
 * Lays a row of anemones along the seabed and walks them each tick to take or give back clips,
 * catch the hero, hold it and retire those passed. An item's gotPlib picks the path: update calls
 * tryCatch while it is false and hold while it is true. Both steer the hero through its
 * lostControl fields, which YourPlib::update moves it by and then clears, so the drag lasts only
 * while this section renews it.
 */
#include "run/TentieSection.h"
#include "general/GameParts.h"

#include "platform/display/MovieClip.h"
#include "platform/services/Random.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/DrubbleMain.h"
#include "run/YourPlib.h"
#include "progress/Missions.h"

// itemsAtOnce covers two beds of at most five anemones, the upper bound of the count drawn in
// init, so the two must change together.
const SectionKind TentieSection::KIND = {
    .type = GameSection::TENTIES,
    .name = "anemones",
    .make = makeSection<TentieSection>,
    .beforeLayout = nullptr,
    // A bed of its own and a grouper's.
    .sectionsAtOnce = 2,
    .itemsAtOnce = [] { return 2 * 5; },
    .makeItems = makeSectionItems<TentieSectionItem>,
    // Coins near the seabed, over the bed.
    .companionType = GameSection::COINS,
    .companionAboveSeabed = 240,
    .takeCompanion = nullptr,
    .endsBatch = false,
    .excluded = nullptr,
    .steer = {0, -20, 80, false, true},
    .headline = "ANEMONE SNACK ATTACK",
    .longRunHeadline = "ANEMONE TRAPS A HERO",
    .killedByMission = PlibStats::KILLEDBYTENTIE,
    .layer = SectionKind::Layer::BehindSeabed,
};

namespace {
const std::string kHitShape = "hitshape";
}

TentieSection::TentieSection(RunContext& context) : GameSection(context, TENTIES, "TentiesClip") {}

void TentieSection::init(double x, double y, int depth) {
  GameSection::init(x, y, depth);
  double ax = x + game::VIEWWIDTH + random().intRange(0, 99);
  const int count = random().intRange(3, 5);
  sectionItems.reserve(count);
  for (int n = 0; n < count; ++n) {
    ax += random().intRange(440, 679);
    // Overwritten on each pass, so the last anemone decides: one at 5000 ends the section at 5310.
    sectionEnd = static_cast<int>(ax + 310);
    auto a = newItem<TentieSectionItem>(static_cast<int>(ax), depth - ABOVESEABED);
    a->type = random().intRange(0, 2);
    a->init(random());
    sectionItems.push_back(std::move(a));
  }
  layoutDone();
}

// Counts the hold down once a tick. With HOLDTICKS at 10, nine calls drag and the tenth spits: the
// downward speed climbs from 1 by 0.5 a call to 5.5, then jumps to -20.
void TentieSection::hold(TentieSectionItem& a, YourPlib& hero) {
  a.spitOutCountDown -= 1;
  if (a.spitOutCountDown <= 0) {
    // Spat upwards; the hold lasts until the hero is out of the water.
    hero.lostControl = true;
    hero.mustLeaveWater = true;
    hero.lostControlCountdown = 20;
    hero.hitCountDown = 90;
    hero.lostControlVx = 3;
    hero.lostControlVy = -20;
    a.gotPlib = false;
  } else {
    // Renewed every tick, dragging the hero down a little faster each time.
    hero.lostControl = true;
    // YourPlib::update takes this 1 to 0 and frees the hero in the same tick, so the drag needs it
    // set afresh each time. hitCountDown does not fall during a hold, and at 1 it keeps other
    // anemones' tryCatch from acting.
    hero.lostControlCountdown = 1;
    hero.hitCountDown = 1;
    hero.lostControlVy += 0.5;
  }
}

void TentieSection::tryCatch(TentieSectionItem& a, YourPlib& hero) {
  if (hero.killed || hero.hitCountDown > 0 || !a.clip) return;
  auto shape = a.clip->getChildByName(kHitShape);
  if (!shape) return;
  const double cx = a.worldX + shape->x(), cy = a.worldY + shape->y();
  const double hw = shape->width() / 2, hh = shape->height() / 2;
  if (hero.wx < cx - hw || hero.wx > cx + hw || hero.wy < cy - hh || hero.wy > cy + hh) return;
  // Comes before hitCountDown is set below, because registerHit takes a life only when that is
  // zero. The 1 then replaces its 90 during the hold, and hold sets 90 again on release.
  hero.registerHit();
  ctx.run.particles.newSmokeEffect(hero.wx, hero.wy);
  hero.lostControl = true;
  hero.lostControlCountdown = 1;
  hero.hitCountDown = 1;
  hero.lostControlVx = hero.vx / 5;
  hero.lostControlVy = 1;
  a.gotPlib = true;
  a.spitOutCountDown = HOLDTICKS;
  if (hero.killed) game::awardMission(hero.parts(), KIND.killedByMission);
}

void TentieSection::update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero) {
  // The run kills the section after this tick; the walk goes on all the same.
  GameSection::update(container, viewX, viewY, hero);
  const bool oiled = hero.addOnActive && ctx.parts.shop->equippedAddOn == PlibShop::GREASE;
  const int n = int(sectionItems.size());
  for (int i = 0; i < n; ++i) {
    auto& a = itemAt<TentieSectionItem>(i);
    if (!a.live) {
      // Only marked here: the removal waits for removeMarkedItems after the loop, so i and n stay
      // valid.
      markForRemoval(i);
      continue;
    }
    a.update();
    if (oiled) continue;  // neither drawn nor felt nor counted
    if (WINDOW.contains(a, viewX, viewY)) {
      if (!a.clip) {
        if (rt::MovieClip* clip = takeClip(i, container)) {
          clip->setX(a.worldX);
          clip->setY(a.worldY);
          clip->gotoAndStop(a.type + 1);
          if (auto shape = clip->getChildByName(kHitShape)) shape->setVisible(false);
        }
      }
      if (a.gotPlib) {
        hold(a, hero);
      } else {
        tryCatch(a, hero);
      }
    } else {
      removeClip(i);
      if (WINDOW.retires(a, viewX)) {
        // One still holding the hero is not counted. The tally is kept on the run, so it adds up
        // across beds.
        if (!a.gotPlib) {
          ctx.run.tentiesEvaded += 1;
          if (ctx.run.tentiesEvaded >= 3) game::awardMission(ctx.parts, PlibStats::EVADE3TENTIES);
        }
        a.live = false;
        markForRemoval(i);
      }
    }
  }
  removeMarkedItems();
}
