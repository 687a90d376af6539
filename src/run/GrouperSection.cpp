/*
 * Lays out a small batch of groupers ahead of the view and runs them until each has been passed or
 * has fled. Every tick update hands a grouper the hero, lets it move and perhaps take fright, then
 * meet shows it and tests its mouth against the hero. The clip's frame is shared state: meet sets
 * the swallow frame, and the item reads it to hold still while it eats. Taking fright shifts
 * worldX by a body length, so code placing the body must look at scared first.
 */
#include "run/GrouperSection.h"
#include "general/GameParts.h"

#include <algorithm>
#include <cmath>

#include "platform/display/MovieClip.h"
#include "platform/math/Maths.h"
#include "platform/services/Random.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/DrubbleMain.h"
#include "run/WanderingDrift.h"
#include "run/YourPlib.h"
#include "sound/SoundController.h"
#include "progress/Missions.h"

const SectionKind GrouperSection::KIND = {
    .type = GameSection::GROUPER,
    .name = "groupers",
    .make = makeSection<GrouperSection>,
    .beforeLayout = nullptr,
    .sectionsAtOnce = 1,
    .itemsAtOnce = [] { return 5; },
    .makeItems = makeSectionItems<GrouperSectionItem>,
    .companionType = GameSection::TENTIES,
    .companionAboveSeabed = 0,
    .takeCompanion = nullptr,
    .endsBatch = false,
    // Groupers only come with the shark fin, or once the add-on no longer works.
    .excluded = [](const RunContext& c) { return YourPlib::addOnWorks(c) && c.parts.shop->equippedAddOn != PlibShop::FIN; },
    // Steered around by its mouth.
    .steer = {(MOUTHLEFT + MOUTHRIGHT) / 2.0, (MOUTHTOP + MOUTHBOTTOM) / 2.0, 85, false, false},
    .headline = "GULP! GROUPER WINS",
    .longRunHeadline = "GROUPER GULPS A HERO",
    .killedByMission = PlibStats::KILLEDBYGROUPER,
    .layer = SectionKind::Layer::Main,
};

namespace {
const std::string SWALLOWCHILD = "grouper";
}

void GrouperSectionItem::init(rt::Random& random) { WanderingDrift::setUpAxis(random, vY, maxVY, vYChangeDir, vYChangeSpeed); }

double GrouperSectionItem::drawnScale() const {
  return hero && hero->parts().shop->equippedAwesome == PlibShop::BIGGROUPERS ? 1.5 : 1;
}

double GrouperSectionItem::facing() const {
  if (!scared) return 1;
  if (turnTick >= TURNTICKS) return -1;
  // The cosine serves as horizontal scale: 1 at the start of the turn, 0 halfway, where the clip
  // is edge-on, and -1 at the end.
  return rt::maths::cos(M_PI * turnTick / TURNTICKS);
}

// With a body length of 100 and a jump from 500 to 600, facing 1 gives 500, facing 0 gives 550 and
// facing -1 gives 600, so the drawing slides across smoothly during the turn.
double GrouperSectionItem::clipX() const {
  // A scared grouper's position is already a length ahead (the jump); facing left it still
  // stands at the position before the jump.
  return scared ? worldX - bodyLength() * (1 + facing()) / 2 : worldX;
}

void GrouperSectionItem::scaleClip() const {
  if (!clip) return;
  const double s = drawnScale();
  clip->setScaleX(facing() * s);
  clip->setScaleY(s);
}

// The outer clip stays on the swallow frame after the meal, so the end is read from the nested
// clip's frame. Without a clip the grouper simply swims on.
bool GrouperSectionItem::swallowing() const {
  if (scared || !clip || clip->currentFrame() != SWALLOWFRAME) return false;
  auto inside = clip->child<rt::MovieClip>(SWALLOWCHILD);
  return inside && inside->currentFrame() < SWALLOWDONE;
}

void GrouperSectionItem::update() {
  if (!swallowing()) {
    if (!scared) worldX -= SWIMSPEED;
    else if (turnTick < TURNTICKS) ++turnTick;  // turning where it swam
    else worldX += FLEESPEED;
  }
  setWorldY(worldY + vY);
  scaleClip();
  WanderingDrift::surfaceTurn(worldY, vY, maxVY, vYChangeDir);
  WanderingDrift::push(vY, maxVY, vYChangeDir, vYChangeSpeed);
  // Only a hero to the left, within both reaches, frightens it. The scared flag is never cleared
  // here, so a grouper counts once.
  if (!scared && hero && hero->addOnActive && hero->parts().shop->equippedAddOn == PlibShop::FIN &&
      std::fabs(hero->wy - worldY) < SCAREREACHY && hero->wx < worldX && worldX - hero->wx < SCAREREACHX) {
    scared = true;
    turnTick = 1;
    setWorldX(worldX + bodyLength());
    // Scaled again because facing has changed since the call above.
    scaleClip();
    if (++hero->ctx().run.groupersScared >= 5) game::awardMission(hero->parts(), PlibStats::SCARE5GROUPERS);
  }
}

GrouperSection::GrouperSection(RunContext& context) : GameSection(context, GROUPER, "Grouper") {}

void GrouperSection::init(double x, double y, int depth) {
  GameSection::init(x, y, depth);
  double px = x + game::VIEWWIDTH + random().intRange(0, 99);
  const int count = random().intRange(3, 5);
  for (int n = 0; n < count; ++n) {
    // A daily run repeats its sea from the date, so the order of these draws matters. At depth
    // 1000, a draw of 0 gives 180, raised to 220, and a draw of 700 gives 880, lowered to 800.
    int py = random().intRange(0, depth - 261) + 180;
    py = std::min(std::max(py, 220), depth - 200);
    px += random().intRange(260, 379);
    sectionEnd = static_cast<int>(px + game::VIEWWIDTH / 2);
    auto item = newItem<GrouperSectionItem>(static_cast<int>(px), py);
    item->init(random());
    sectionItems.push_back(std::move(item));
  }
  layoutDone();
}

void GrouperSection::update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero) {
  // No end mark: the section lasts until every grouper has gone.
  if (sectionItems.empty()) {
    live = false;
    return;
  }
  // The common walk, with a second way out: fleeing far ahead of the view.
  const int n = int(sectionItems.size());
  for (int i = 0; i < n; ++i) {
    auto& g = itemAt<GrouperSectionItem>(i);
    if (!g.live) {
      markForRemoval(i);
      continue;
    }
    // Set before the item's update, which needs the hero for its scale and for the fright test.
    g.hero = &hero;
    g.update();
    // Fleeing, it faces right: its body lies a length left of its position.
    const double bodyLeft = g.scared ? g.worldX - g.bodyLength() : g.worldX;
    if (WINDOW.contains(bodyLeft, g.worldY, viewX, viewY)) {
      meet(i, container, viewX, hero);
    } else {
      removeClip(i);
    }
    if (WINDOW.retires(g, viewX) || fledOutOfView(g, viewX)) {
      removeClip(i);
      g.live = false;
      markForRemoval(i);
    }
  }
  removeMarkedItems();
}

bool GrouperSection::fledOutOfView(const GrouperSectionItem& g, double viewX) {
  // With a body length of 100 and the view's right edge at 800, it is gone once worldX reaches
  // 900.
  return g.scared && g.worldX - g.bodyLength() >= viewX + game::VIEWWIDTH;
}

void GrouperSection::meet(int i, rt::DisplayObjectContainer& container, double viewX, YourPlib& hero) {
  auto& g = itemAt<GrouperSectionItem>(i);
  // The frame test stops a second bite while the hero is held. A grouper without a clip cannot
  // bite, so one coming into the window is shown first and tested from the next tick.
  if (!hero.killed && g.clip && g.clip->currentFrame() != GrouperSectionItem::SWALLOWFRAME &&
      hero.wx >= g.worldX + MOUTHLEFT && hero.wx <= g.worldX + MOUTHRIGHT && hero.wy >= g.worldY + MOUTHTOP &&
      hero.wy <= g.worldY + MOUTHBOTTOM) {
    hero.lostControl = true;
    hero.lostControlCountdown = 30;
    hero.lostControlVx = hero.lostControlVy = 0;
    hero.wx = g.worldX + HELDX;
    hero.wy = g.worldY + HELDY;
    hero.mustLeaveWater = false;
    hero.registerHit();
    if (hero.plibClip) hero.plibClip->setVisible(false);
    g.clip->gotoAndStop(GrouperSectionItem::SWALLOWFRAME);
    ctx.run.particles.newSmokeEffect(g.worldX + HELDX, g.worldY + HELDY);
    // The branch starts with killed false, so true here means this bite took the last life.
    if (hero.killed) game::awardMission(ctx.parts, KIND.killedByMission);
    ctx.parts.sound->playSoundAt("chomp", hero.wx);
  } else if (!g.clip) {
    takeClip(i, container);
    // A pooled clip may still carry the flip or size of the grouper that used it before.
    g.scaleClip();
  }
  if (g.clip) {
    g.clip->setX(g.clipX());
    g.clip->setY(g.worldY);
    const int frame = g.clip->currentFrame();
    // The swallow frame is left alone, since changing it would end the meal and let the grouper
    // bite again.
    if (frame != GrouperSectionItem::SWALLOWFRAME && g.worldX < viewX + NEAR) {
      const int want = g.worldX < viewX + VERYNEAR ? 3 : 2;
      if (frame != want) g.clip->gotoAndStop(want);
    }
  }
}
