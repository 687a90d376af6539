/*
 * Scatters drifting starfish ahead of the view and settles what happens when the hero touches one.
 * With a working jaw the starfish is eaten; otherwise it clamps onto a fish on its last life.
 * Either way the clip goes to its CLAMPED frame, which also bars a second meeting. An eaten one
 * stays in the list until the next update, which first gives its clip back.
 */
#include "run/StarPlibSection.h"
#include "general/GameParts.h"

#include <algorithm>
#include <cmath>

#include "platform/display/MovieClip.h"
#include "platform/services/Random.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/DrubbleMain.h"
#include "run/YourPlib.h"
#include "sound/SoundController.h"
#include "progress/Missions.h"

const SectionKind StarPlibSection::KIND = {
    .type = GameSection::STARFISH,
    .name = "starfish",
    .make = makeSection<StarPlibSection>,
    .beforeLayout = nullptr,
    .sectionsAtOnce = 1,
    .itemsAtOnce = [] { return 9; },
    .makeItems = makeSectionItems<StarPlibSectionItem>,
    .companionType = -1,
    .companionAboveSeabed = 0,
    .takeCompanion = nullptr,
    .endsBatch = false,
    .excluded = nullptr,
    .steer = {0, 0, 55, false, false},
    .headline = "STARFISH STRIKES!",
    .longRunHeadline = "STARFISH STOPS A STAR",
    .killedByMission = PlibStats::KILLEDBYSTARFISH,
    .layer = SectionKind::Layer::Main,
};

StarPlibSection::StarPlibSection(RunContext& context) : GameSection(context, STARFISH, "StarPlib") {}

bool StarPlibSection::jawWorks(const YourPlib& hero) {
  // Wearing the jaw is not enough: once addOnActive is false the hero counts as having none.
  return hero.addOnActive && hero.parts().shop->equippedAddOn == PlibShop::JAW;
}

void StarPlibSection::init(double x, double y, int depth) {
  GameSection::init(x, y, depth);
  double px = x + game::VIEWWIDTH + random().intRange(0, 99);
  const int count = random().intRange(4, 9);
  for (int n = 0; n < count; ++n) {
    int py = random().intRange(0, depth - 261) + 180;
    // At a depth of 600 the draw gives 180 to 519 and the limits narrow it to 220 to 400, so
    // outlying draws gather on those two edges. The limits need a depth of at least 420 not to
    // cross.
    py = std::min(std::max(py, 220), depth - 200);
    px += random().intRange(120, 239);
    // Fixed at layout from the last starfish's starting place; later drift does not move it.
    sectionEnd = static_cast<int>(px + game::VIEWWIDTH / 2);
    auto item = newItem<StarPlibSectionItem>(static_cast<int>(px), py);
    item->init(random());
    sectionItems.push_back(std::move(item));
  }
  layoutDone();
}

void StarPlibSection::update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero) {
  if (sectionItems.empty() || sectionEnd < viewX) {
    live = false;
    return;
  }
  // An eaten starfish showed its clamped look for one tick; its clip goes back before the item
  // leaves the list, or nothing would ever take it out of the container.
  for (int i = 0; i < int(sectionItems.size()); ++i) {
    if (!sectionItems[i]->live) removeClip(i);
  }
  scanItems(WINDOW, viewX, viewY, [&](int i) { meet(i, container, hero); });
}

void StarPlibSection::meet(int i, rt::DisplayObjectContainer& container, YourPlib& hero) {
  auto& star = itemAt<StarPlibSectionItem>(i);
  const bool jaw = jawWorks(hero);
  // The jaw eats whatever the fish's protection; a plain bite needs the eyeball unprotected.
  const bool canMeet = !hero.killed && (jaw || (hero.lives <= 1 && hero.hitCountDown <= 0));
  // Needs a clip, so a starfish without one cannot be met. The reach is exclusive: 39 away on both
  // axes meets, 40 on either does not.
  if (canMeet && star.clip && star.clip->currentFrame() != CLAMPED && std::fabs(hero.wx - star.worldX) < REACH &&
      std::fabs(hero.wy - star.worldY) < REACH) {
    if (jaw) {
      star.live = false;
      // The count goes up before the test, so the fifth starfish already earns the mission.
      if (++ctx.run.starfishEaten >= 5) game::awardMission(ctx.parts, PlibStats::EAT5STARFISH);
    } else {
      // Holds the fish still for 30 ticks at a fixed offset from the starfish, hidden, as if
      // caught in it.
      hero.lostControl = true;
      hero.lostControlCountdown = 30;
      hero.lostControlVx = hero.lostControlVy = 0;
      hero.wx = star.worldX + 16;
      hero.wy = star.worldY + 8;
      hero.mustLeaveWater = false;
      hero.registerHit();
      if (hero.plibClip) hero.plibClip->setVisible(false);
      // Read after registerHit, which is what may set killed.
      if (hero.killed) game::awardMission(hero.parts(), KIND.killedByMission);
      hero.parts().sound->playSoundAt("chomp", hero.wx);
    }
    star.clip->gotoAndStop(CLAMPED);
    ctx.run.particles.newSmokeEffect(star.worldX, star.worldY);
    return;
  }
  if (rt::MovieClip* clip = takeClip(i, container)) {
    clip->setX(star.worldX);
    clip->setY(star.worldY);
    // The whole clip turns, since a starfish's position is its centre; a mine's is a corner, so
    // there only the body child turns.
    clip->setRotation(star.r);
  }
}
