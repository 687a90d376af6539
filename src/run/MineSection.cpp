/*
 * Lays out a field of mines ahead of the view, then walks those near the view to blow up a touched
 * one or draw it where it has drifted. The factory's beforeLayout step sets extraMines ahead of
 * init, which turns it into a count and a starting distance. A pooled section is used again, so
 * that flag is written for plain fields too.
 */
#include "run/MineSection.h"
#include "general/GameParts.h"

#include <cmath>

#include "platform/display/MovieClip.h"
#include "platform/services/Random.h"
#include "progress/PlibStats.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/DrubbleMain.h"
#include "run/YourPlib.h"
#include "progress/Missions.h"

const SectionKind MineSection::KIND = {
    .type = GameSection::MINES,
    .name = "mines",
    .make = makeSection<MineSection>,
    // A companion field (an angler's, the mayhem upgrade's) is dense.
    .beforeLayout = [](GameSection& s, bool companion) { static_cast<MineSection&>(s).extraMines = companion; },
    // The widest field and a dense one in the same batch.
    .sectionsAtOnce = 2,
    .itemsAtOnce = [] { return 19 + DENSECOUNT; },
    .makeItems = makeSectionItems<MineSectionItem>,
    .companionType = -1,
    .companionAboveSeabed = 0,
    .takeCompanion = nullptr,
    .endsBatch = false,
    .excluded = nullptr,
    .steer = {CENTRE, CENTRE, 70, false, false},
    .headline = "FISH GOES BOOM!",
    .longRunHeadline = "MINE ENDS EPIC SWIM",
    .killedByMission = PlibStats::KILLEDBYMINE,
    .layer = SectionKind::Layer::Main,
};

namespace {
const std::string kBody = "mine";
}

MineSection::MineSection(RunContext& context) : GameSection(context, MINES, "aMine") {}

void MineSection::init(double x, double y, int depth) {
  GameSection::init(x, y, depth);
  double mx = x + game::VIEWWIDTH + random().intRange(0, 99);
  int count;
  if (extraMines) {
    count = DENSECOUNT;
    mx += game::VIEWWIDTH;
  } else {
    count = random().intRange(8, 19);
  }
  sectionItems.reserve(count);
  for (int n = 0; n < count; ++n) {
    // Heights run from 120 to depth - 101, so a depth of 600 gives 120 to 499.
    const int my = random().intRange(120, depth - 101);
    mx += random().intRange(120, 239);
    // Overwritten on each pass, so the last mine decides: laid at 2000, it ends the section once
    // viewX passes 2310.
    sectionEnd = static_cast<int>(mx + 310);
    auto mine = newItem<MineSectionItem>(static_cast<int>(mx), my);
    mine->init(random());
    sectionItems.push_back(std::move(mine));
  }
  layoutDone();
}

void MineSection::update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero) {
  if (sectionItems.empty() || sectionEnd < viewX) {
    live = false;
    return;
  }
  scanItems(WINDOW, viewX, viewY, [&](int i) {
    auto& mine = itemAt<MineSectionItem>(i);
    // Both bounds are inclusive: a mine at (500, 300) is hit with wx from 487 to 583 and wy from
    // 285 to 381.
    if (!hero.killed && std::fabs(hero.wx - (mine.worldX + CENTRE)) <= REACH &&
        std::fabs(hero.wy - (mine.worldY + HITCENTREY)) <= REACH) {
      // The hit ignores the hero's protection: the mine is gone either way.
      mine.live = false;
      removeClip(i);
      // Only marked here, since taking it out during the walk would shift the indices.
      markForRemoval(i);
      hero.registerHit();
      // Tested after registerHit, so only the hit that kills earns the mission.
      if (hero.killed) game::awardMission(ctx.parts, KIND.killedByMission);
      ctx.run.particles.newSmokeEffect(mine.worldX + CENTRE, mine.worldY + CENTRE);
      ctx.run.particles.newMineExplosion(mine.worldX + CENTRE, mine.worldY + CENTRE);
      return;
    }
    if (rt::MovieClip* clip = takeClip(i, container)) {
      clip->setX(mine.worldX);
      clip->setY(mine.worldY);
      if (auto body = clip->getChildByName(kBody)) body->setRotation(mine.r);
    }
  });
}
