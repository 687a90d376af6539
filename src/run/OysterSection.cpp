/*
 * Lays oysters along the seabed and runs their closing, biting and pearl. An oyster's state lives
 * in the item, while its shell animation lives in a clip that exists only near the view, so a new
 * clip is set from the item. The closing starts either in meet, when the fish dips low, or in the
 * item's update, once the pearl's countdown has run out.
 */
#include "run/OysterSection.h"
#include "general/GameParts.h"

#include <cmath>

#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "progress/PlibStats.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/DrubbleMain.h"
#include "run/YourPlib.h"
#include "run/ClipPool.h"
#include "sound/SoundController.h"
#include "progress/Missions.h"

// The item need of 4 is the top of the count drawn in init; the two must change together.
const SectionKind OysterSection::KIND = {
    .type = GameSection::OYSTER,
    .name = "oyster",
    .make = makeSection<OysterSection>,
    .beforeLayout = nullptr,
    .sectionsAtOnce = 1,
    .itemsAtOnce = [] { return 4; },
    .makeItems = makeSectionItems<OysterSectionItem>,
    .companionType = -1,
    .companionAboveSeabed = 0,
    .takeCompanion = nullptr,
    .endsBatch = false,
    .excluded = nullptr,
    .steer = {0, -20, 70, false, true},
    .headline = "OYSTER SNAPS SHUT!",
    .longRunHeadline = "OYSTER ENDS EPIC SWIM",
    .killedByMission = 0,
    .layer = SectionKind::Layer::Main,
};

namespace {
const std::string SHELL = "oyster";
const std::string PEARL = "pearl";

void showPearl(rt::MovieClip* shell, bool shown) {
  if (!shell) return;
  if (auto pearl = shell->getChildByName(PEARL)) pearl->setVisible(shown);
}
}  // namespace

rt::MovieClip* OysterSectionItem::shell() const {
  if (!clip) return nullptr;
  return clip->child<rt::MovieClip>(SHELL).get();
}

void OysterSectionItem::update() {
  if (!hasPearl && openCountDown > 0) --openCountDown;
  // The eighth tick after the pearl went brings the count to 0 and closes the shell in the same
  // call. Poison pills hold back the closing but not the count, so it closes on the first update
  // without them.
  if (open && openCountDown == 0 && !poisonPills) {
    open = false;
    rt::MovieClip* s = shell();
    // Without a clip only the flag changes, and a later clip starts out shut.
    if (s && s->currentFrame() == OysterSection::OPENFRAME) s->play();
  }
}

OysterSection::OysterSection(RunContext& context) : GameSection(context, OYSTER, "OysterClip") {}

void OysterSection::init(double x, double y, int depth) {
  GameSection::init(x, y, depth);
  double px = x + game::VIEWWIDTH + random().intRange(0, 99);
  const int count = random().intRange(2, 4);
  for (int n = 0; n < count; ++n) {
    px += random().intRange(440, 679);
    sectionEnd = static_cast<int>(px + game::VIEWWIDTH / 2);
    auto item = newItem<OysterSectionItem>(static_cast<int>(px), depth);
    item->init(random());
    sectionItems.push_back(std::move(item));
  }
  layoutDone();
}

void OysterSection::update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero) {
  // The end test does not stop this tick's walk; the run kills the section afterwards.
  GameSection::update(container, viewX, viewY, hero);
  for (auto& item : sectionItems) static_cast<OysterSectionItem&>(*item).poisonPills = ctx.run.poisonPills;
  scanItems(WINDOW, viewX, viewY, [&](int i) { meet(i, container, hero); });
}

void OysterSection::meet(int i, rt::DisplayObjectContainer& container, YourPlib& hero) {
  auto& o = itemAt<OysterSectionItem>(i);
  const bool poison = ctx.run.poisonPills;
  // Y grows downward: for an oyster at 800 the reach starts at wy 680, and closing needs wy beyond
  // 736.
  if (hero.wy >= o.worldY - REACHABOVE && std::fabs(hero.wx - o.worldX) < REACHX) {
    rt::MovieClip* s = o.shell();
    if (!poison && s && s->currentFrame() == OPENFRAME && o.open && hero.wy > o.worldY - CLOSEABOVE) {
      s->play();
      o.open = false;
    }
    // The bite goes by the shell's frame, not by open, so a fish can still get away during frames
    // 1 to 3 of the closing.
    if (!hero.killed && hero.hitCountDown <= 0 && s && s->currentFrame() >= BITEFRAME) {
      hero.registerHit();
      ctx.run.particles.newSmokeEffect(hero.wx, hero.wy);
    } else if (o.hasPearl && std::fabs(hero.wx - o.worldX) < PEARLREACH) {
      o.hasPearl = false;
      showPearl(s, false);
      if (auto sparkle = ctx.parts.clipPool->take("CoinSparkle")) {
        sparkle->setX(o.worldX);
        sparkle->setY(o.worldY - SPARKLEABOVE);
        container.addChild(sparkle);
      }
      ctx.parts.sound->playSoundAt("coin", o.worldX);
      ctx.run.coins += PEARLVALUE;
      game::awardMission(ctx.parts, PlibStats::STEALAPEARL);
    }
  }
  // Done only for a fresh clip: setting the frame on every tick would jump a closing shell
  // straight to SHUTFRAME and cut its animation off.
  if (!o.clip) {
    if (rt::MovieClip* clip = takeClip(i, container)) {
      clip->setX(o.worldX);
      clip->setY(o.worldY);
      rt::MovieClip* s = o.shell();
      showPearl(s, o.hasPearl);
      if (s) s->gotoAndStop(o.open ? OPENFRAME : SHUTFRAME);
    }
  }
}
