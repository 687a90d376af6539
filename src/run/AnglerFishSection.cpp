/*
 * Runs the angler fish fight as a small state machine driven by update(). The fish stalks the hero
 * while its mine field lives, testing itself against the mines, and attacks once the field is
 * gone. Enough mine hits, an expired countdown or a finished bite send it fleeing ahead until it
 * is out of range and the section ends. The item's hits, chaseCountDown, goForPlib and gotPlib
 * hold the state between ticks.
 */
#include "run/AnglerFishSection.h"
#include "general/GameParts.h"

#include <algorithm>
#include <cmath>

#include "game/Controller.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "progress/PlibStats.h"
#include "render/BlittedParticleEffectManager.h"
#include "run/DrubbleMain.h"
#include "run/YourPlib.h"
#include "run/ClipPool.h"
#include "run/SectionFactory.h"
#include "sound/SoundController.h"
#include "progress/Missions.h"

const SectionKind AnglerFishSection::KIND = {
    .type = GameSection::ANGLER,
    .name = "angler fish",
    .make = makeSection<AnglerFishSection>,
    .beforeLayout = nullptr,
    .sectionsAtOnce = 1,
    .itemsAtOnce = [] { return 1; },
    .makeItems = makeSectionItems<AnglerFishSectionItem>,
    // The dense mine field it is fought with; the mayhem upgrade adds nothing more.
    .companionType = GameSection::MINES,
    .companionAboveSeabed = 0,
    .takeCompanion =
        [](GameSection& s, const std::shared_ptr<GameSection>& mines) {
          // The field is held weakly, so this section does not keep it alive; stalk() reads a
          // failed lock as the field being gone.
          static_cast<AnglerFishSection&>(s).mineField = mines;
        },
    .endsBatch = true,
    .excluded = [](const RunContext& c) { return c.run.sleepingPills; },
    .steer = {0, 0, 110, false, false},
    .headline = "ANGLER FISH FEASTS!",
    .longRunHeadline = "ANGLER ENDS EPIC SWIM",
    .killedByMission = PlibStats::KILLEDBYANGLER,
    .layer = SectionKind::Layer::Main,
};

namespace {
const std::string HEALTHBAR = "healthBar";
const std::string ATTACKANIM = "attackAnim";
const std::string HITSHAPE = "hitshape";
// Made once: a name past the short-string size would be a new block at every fight's start.
const std::string HEALTHCLIP = "AnglerFishHealth";
const std::string GAMECONTAINER = "gameContainer";

// The hold of the jaws: no steering, no drift, for the given ticks.
void hold(YourPlib& hero, int ticks) {
  // Sets the countdown afresh rather than adding to it, so attack() can renew the hold tick after
  // tick without it piling up.
  hero.lostControl = true;
  hero.lostControlCountdown = ticks;
  hero.lostControlVx = hero.lostControlVy = 0;
  hero.mustLeaveWater = false;
}
}  // namespace

AnglerFishSection::AnglerFishSection(RunContext& context) : GameSection(context, ANGLER, "AnglerFishClip") {}

// The section has one item, its fish; null before init() has added it.
AnglerFishSectionItem* AnglerFishSection::angler() {
  return sectionItems.empty() ? nullptr : &itemAt<AnglerFishSectionItem>(0);
}

void AnglerFishSection::init(double x, double y, int depth) {
  GameSection::init(x, y, depth);
  d = depth;
  sectionEnd = static_cast<int>(x + game::VIEWWIDTH);
  auto a = newItem<AnglerFishSectionItem>(static_cast<int>(x),
                                                    static_cast<int>(y + game::VIEWHEIGHT / 1.5));
  // Cut to whole ticks. A product below 1 gives 0, and the first update would then go straight to
  // fleeing.
  a->chaseCountDown = static_cast<int>(AnglerFishSectionItem::CHASETIMEDIFF * ctx.run.factory.currentMaxSectionDifficulty);
  a->vY = -2;
  // One clip for the section's life: the angler fish never leaves the fight's view.
  a->clip = ctx.parts.clipPool->take(clipClass());
  // The hit shape is hidden because testMines() uses its own rectangle, not this child.
  if (a->clip) {
    if (auto shape = a->clip->getChildByName(HITSHAPE)) shape->setVisible(false);
  }
  a->init(random());
  sectionItems.push_back(std::move(a));
  layoutDone();

  anglerHealthBar = ctx.parts.clipPool->take(HEALTHCLIP);
  if (anglerHealthBar) {
    anglerHealthBar->setX(game::VIEWWIDTH / 2);
    anglerHealthBar->setY(0);
    if (const rt::MovieClipPtr& root = ctx.parts.controller->root) {
      if (auto holder = root->child<rt::DisplayObjectContainer>(GAMECONTAINER))
        holder->addChild(anglerHealthBar);
    }
  }
}

void AnglerFishSection::update(rt::DisplayObjectContainer& container, double viewX, double /*viewY*/,
                               YourPlib& hero) {
  GameSection::update(container, viewX, 0, hero);
  AnglerFishSectionItem* a = angler();
  if (!a || !a->live) return;
  // The end moves with the view, since the fight travels along with the hero instead of covering a
  // fixed stretch.
  sectionEnd = static_cast<int>(viewX + game::VIEWWIDTH);
  // Both conditions are tested afresh each tick, so a last mine hit or a finished bite takes
  // effect as fleeing on the next one.
  if (a->hits < HEALTH && a->chaseCountDown > 0) {
    if (!a->goForPlib) {
      stalk(*a, viewX, hero);
    } else {
      attack(*a, viewX, hero);
    }
    // Its patience runs while it hunts, not while it holds the fish: a hero it cannot reach
    // outlasts it, and the fight ends like a lost one, without the bite.
    if (!a->gotPlib && a->chaseCountDown > 0) --a->chaseCountDown;
  } else {
    flee(*a, viewX);
  }
  if (a->live) {
    if (a->clip) {
      if (!a->clip->parent()) container.addChild(a->clip);
      a->clip->setX(a->worldX);
      a->clip->setY(a->worldY);
      // Tilts the fish along its climb or dive: vY 4 gives 8 degrees, and beyond a speed of 10 the
      // tilt stays at 20.
      a->clip->setRotation(std::clamp(2 * a->vY, -20.0, 20.0));
    }
  } else {
    if (a->clip) {
      if (auto* parent = a->clip->parent()) parent->removeChild(a->clip.get());
    }
    // The clip is detached first; once the item is dead, update() returns early and would not
    // reach it again.
    live = false;
  }
}

// Sets the vertical speed, then places the fish at a fixed offset from the view. The limits come
// before the chase: with d 600, moving up above 240 or down below 520 is braked by 1 a tick. The
// chase itself stops pushing at 250 and 510, leaving a margin of 10 on both sides. While stalking,
// a hero at 300 draws the fish to 350.
void AnglerFishSection::steer(AnglerFishSectionItem& a, double viewX, double heroY, bool closing) {
  const double push = closing ? 0.75 : 0.6;
  const double limit = AnglerFishSectionItem::maxVY * (closing ? 1.5 : 1.0);
  // Stalking it settles 50 below the hero; closing in it goes for the hero's own height.
  const double line = closing ? a.worldY : a.worldY - 50;
  if (a.worldY < 240 && a.vY < 0) {
    a.vY += 1;
  } else if (a.worldY > d - 80 && a.vY > 0) {
    a.vY -= 1;
  } else if (heroY < line && a.worldY > 250) {
    a.vY = std::max(a.vY - push, -limit);
  } else if (heroY > line && a.worldY < d - 90) {
    a.vY = std::min(a.vY + push, limit);
  }
  a.setWorldX(viewX + a.wXOff);
  a.setWorldY(a.worldY + a.vY);
}

void AnglerFishSection::stalk(AnglerFishSectionItem& a, double viewX, YourPlib& hero) {
  // The fish slides forward relative to the view by vX a tick until it reaches its stalking
  // offset.
  if (a.wXOff < a.maxWXOff) a.wXOff += a.vX;
  steer(a, viewX, hero.wy, false);
  // The field leaves the run the tick it dies (the run walks its sections last to first).
  if (auto field = mineField.lock(); field && field->live) {
    if (field->sectionType == MINES) testMines(a, *field, hero.parts());
  } else {
    // Takes effect on the next tick, when update() calls attack() instead. With no field attached,
    // the fish attacks after a single tick of stalking.
    a.goForPlib = true;  // the mine field is gone
  }
}

// A mine counts when its centre lies in the box around the fish; edges are included. Mines that
// are dead or have no clip are passed over.
void AnglerFishSection::testMines(AnglerFishSectionItem& a, GameSection& mines, GameParts& parts) {
  hitRect = {double(a.worldX - HITHALFWIDTH), double(a.worldY - HITHALFHEIGHT), 2.0 * HITHALFWIDTH,
             2.0 * HITHALFHEIGHT};
  const int n = int(mines.sectionItems.size());
  for (int j = 0; j < n; ++j) {
    SectionItem& mine = *mines.sectionItems[j];
    if (!mine.live || !mine.clip) continue;
    const double cx = mine.worldX + MINECENTRE, cy = mine.worldY + MINECENTRE;
    if (cx < hitRect.left() || cx > hitRect.right() || cy < hitRect.top() || cy > hitRect.bottom()) continue;
    ++a.hits;
    if (anglerHealthBar) {
      // Frame 1 is the unhurt bar, so two hits show frame 3.
      if (auto bar = anglerHealthBar->child<rt::MovieClip>(HEALTHBAR)) bar->gotoAndStop(a.hits + 1);
    }
    // Marked dead at once, so the same mine cannot score again on the next tick.
    mine.live = false;
    mines.removeClip(j);
    ctx.run.particles.newSmokeEffect(cx, cy);
    ctx.run.particles.newMineExplosion(cx, cy);
    if (a.hits >= HEALTH) {
      // Beaten once, however many mines come through it together: the rest drift on.
      if (++ctx.run.anglersEvaded >= 3) {
        game::awardMission(ctx.parts, PlibStats::EVADE3ANGLERS);
      } else {
        game::awardMission(parts, PlibStats::KILLANANGLER);
      }
      break;
    }
  }
}

void AnglerFishSection::attack(AnglerFishSectionItem& a, double viewX, YourPlib& hero) {
  auto bite = a.clip ? a.clip->child<rt::MovieClip>(ATTACKANIM) : nullptr;
  if (a.clip && a.clip->currentFrame() != ATTACKFRAME) {
    a.clip->gotoAndStop(ATTACKFRAME);
    // Looked up again because changing the clip's frame can replace its children.
    bite = a.clip->child<rt::MovieClip>(ATTACKANIM);
  } else if (bite && bite->currentFrame() >= bite->totalFrames()) {
    // The jaws have played to their end, so the hunt is over; the rest of this tick still runs,
    // and fleeing starts on the next.
    a.chaseCountDown = 0;
  }
  if (a.gotPlib) {
    // A bite lands when the hero's hit countdown has run out. Otherwise the countdown is raised to
    // at least 2 and the hold renewed, so a held hero keeps some protection between bites.
    if (!hero.killed && hero.hitCountDown <= 0) {
      hero.registerHit();
      hold(hero, 10);
      ctx.run.particles.newSmokeEffect(hero.wx, hero.wy);
      // Tested after registerHit(), so the death is credited to the angler only when this bite
      // caused it.
      if (hero.killed) game::awardMission(ctx.parts, KIND.killedByMission);
      ctx.parts.sound->playSoundAt("chomp", hero.wx);
    } else {
      hero.hitCountDown = std::max(hero.hitCountDown, 2);
      hold(hero, 10);
    }
    return;  // it does not move while it holds the fish
  }
  if (a.wXOff < CATCHOFFSET) a.wXOff += 2;
  steer(a, viewX, hero.wy, true);
  // Both must hold: the fish has closed up to the catching offset and is near the hero's height. A
  // hero who stays far enough above or below is not caught.
  if (a.wXOff >= CATCHOFFSET && std::fabs(hero.wy - a.worldY) <= CATCHHEIGHT) {
    a.gotPlib = true;
    // Two ticks bridge the gap to the next attack(), which renews the hold with 10.
    hold(hero, 2);
    if (bite) bite->gotoAndPlay(2);
  }
}

void AnglerFishSection::flee(AnglerFishSectionItem& a, double viewX) {
  // Lets the bar play on from its opened state; past that frame it is left alone.
  if (anglerHealthBar && anglerHealthBar->currentFrame() <= BAROPENED) anglerHealthBar->play();
  if (a.clip && a.clip->currentFrame() != FLEEFRAME) {
    a.clip->gotoAndStop(FLEEFRAME);
    // Index 0 puts the fish behind its siblings as it leaves. The frame test makes this happen
    // once.
    if (auto* parent = a.clip->parent()) parent->setChildIndex(a.clip.get(), 0);
  }
  // Moves in world space now, no longer tied to the view's offset, so it gets ahead just as far as
  // 16 a tick exceeds the view's own speed.
  a.worldX += 16;
  if (a.worldX > viewX + GONEAHEAD) a.live = false;
  // The climb or dive dies away, 10 to 9 to 8.1, while the same limits as in steer() still brake
  // it near the surface and the seabed.
  a.vY *= 0.9;
  if (a.worldY < 240 && a.vY < 0) {
    a.vY += 1;
  } else if (a.worldY > d - 80 && a.vY > 0) {
    a.vY -= 1;
  }
  a.setWorldY(a.worldY + a.vY);
}
