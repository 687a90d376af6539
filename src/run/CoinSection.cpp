/*
 * Lays one or two blocks of coins ahead of the view and then, tick by tick, shows, animates,
 * attracts and collects them. Layout goes through init, which picks a pattern, clamps its height
 * and has layPattern turn each 'O' into an item, column by column. The resulting order by x is
 * what lets update stop at the first coin beyond the view. Collected coins add to the run's
 * counter and leave a sparkle from the clip pool behind.
 */
#include "run/CoinSection.h"
#include "general/GameParts.h"

#include <algorithm>
#include <cmath>

#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "progress/PlibShop.h"
#include "run/DrubbleMain.h"
#include "run/YourPlib.h"
#include "run/ClipPool.h"
#include "sound/SoundController.h"

namespace {
// Every coin of the fullest pattern, in each block of a section.
int mostCoins() {
  // The fullest is pattern11 with 64 coins, one more than pattern3, so the result is 64 * 2 = 128.
  int most = 0;
  for (const CoinSection::Pattern* p : CoinSection::coinPatterns) {
    int n = 0;
    for (int r = 0; r < p->rows; ++r)
      for (int c = 0; c < p->columns; ++c) n += p->coinAt(r, c);
    most = std::max(most, n);
  }
  return most * CoinSection::MAXPATTERNSINSECTION;
}
}  // namespace

// mostCoins is handed over as a function and not called here: the patterns it counts are defined
// further down.
const SectionKind CoinSection::KIND = {
    .type = GameSection::COINS,
    .name = "coins",
    .make = makeSection<CoinSection>,
    .beforeLayout = nullptr,
    .sectionsAtOnce = 1,
    .itemsAtOnce = mostCoins,
    .makeItems = makeSectionItems<CoinSectionItem>,
    .companionType = -1,
    .companionAboveSeabed = 0,
    .takeCompanion = nullptr,
    .endsBatch = false,
    .excluded = nullptr,
    .steer = {CENTRE, CENTRE, 0, true, false},
    .headline = nullptr,
    .longRunHeadline = nullptr,
    .killedByMission = 0,
    .layer = SectionKind::Layer::Main,
};

// clang-format off
const CoinSection::Pattern CoinSection::pattern1{5, 5, {
    "OOOOO",
    "OOOOO",
    "OOOOO",
    "OOOOO",
    "OOOOO"}};
const CoinSection::Pattern CoinSection::pattern2{5, 5, {
    ".OOO.",
    "OOOOO",
    "OOOOO",
    "OOOOO",
    ".OOO."}};
const CoinSection::Pattern CoinSection::pattern3{3, 21, {
    "OOOOOOOOOOOOOOOOOOOOO",
    "OOOOOOOOOOOOOOOOOOOOO",
    "OOOOOOOOOOOOOOOOOOOOO"}};
const CoinSection::Pattern CoinSection::pattern4{4, 23, {
    "OOO.....OOO.....OOO....",
    "OOO.OOO.OOO.OOO.OOO.OOO",
    "OOO.OOO.OOO.OOO.OOO.OOO",
    "....OOO.....OOO.....OOO"}};
const CoinSection::Pattern CoinSection::pattern5{1, 21, {
    "OOOOOOOOOOOOOOOOOOOOO"}};
// The coins spell PLIB, each letter three columns wide with an empty column between.
const CoinSection::Pattern CoinSection::pattern6{5, 15, {
    "OOO.O...OOO.OO.",
    "O.O.O....O..O.O",
    "OOO.O....O..OO.",
    "O...O....O..O.O",
    "O...OOO.OOO.OO."}};
const CoinSection::Pattern CoinSection::pattern7{4, 28, {
    "OOOO............OOOO........",
    "....OO........OO....OO......",
    "......OO....OO........OO....",
    "........OOOO............OOOO"}};
const CoinSection::Pattern CoinSection::pattern8{4, 20, {
    "OOOOO.....OOOOO.....",
    "....................",
    "....................",
    ".....OOOOO.....OOOOO"}};
const CoinSection::Pattern CoinSection::pattern9{4, 19, {
    "OOOOOOO.....OOOO...",
    ".....OOOOOOOOO.....",
    ".....OOOOOOOOO.....",
    "...OOOO.....OOOOOOO"}};
const CoinSection::Pattern CoinSection::pattern10{4, 23, {
    "OO....OO....OO....OO...",
    "OO....OO....OO....OO...",
    "...OO....OO....OO....OO",
    "...OO....OO....OO....OO"}};
const CoinSection::Pattern CoinSection::pattern11{6, 23, {
    "OO.OO.OO.OO.OO.OO.OO.OO",
    "OO....OO....OO....OO...",
    "...OO....OO....OO....OO",
    "...OO....OO....OO....OO",
    "OO....OO....OO....OO...",
    "OO.OO.OO.OO.OO.OO.OO.OO"}};
// Its 9 rows fill Pattern::lines; a taller pattern needs a larger array there.
const CoinSection::Pattern CoinSection::pattern12{9, 9, {
    "OOOOO....",
    ".OOOOO...",
    "..OOOOO..",
    "...OOOOO.",
    "....OOOOO",
    "...OOOOO.",
    "..OOOOO..",
    ".OOOOO...",
    "OOOOO...."}};
// clang-format on

const std::array<const CoinSection::Pattern*, 12> CoinSection::coinPatterns = {
    &pattern1, &pattern2, &pattern3, &pattern4,  &pattern5,  &pattern6,
    &pattern7, &pattern8, &pattern9, &pattern10, &pattern11, &pattern12};

namespace {
const std::string kCoinSound = "coin";
const std::string kSparkle = "CoinSparkle";
}  // namespace

CoinSection::CoinSection(RunContext& context) : GameSection(context, COINS, "Coin") {}

int CoinSection::clampTop(double anchorPlusOffset, int rows, int depth) {
  int top = static_cast<int>(anchorPlusOffset);
  if (top < 60) top = 60;
  // The seabed limit comes second and wins when both apply.
  const int lowest = depth - rows * CELL - 64;
  // With 5 rows at depth 800 the lowest top is 800 - 240 - 64 = 496, which puts the last row at
  // 688, 112 above the seabed.
  if (top > lowest) top = lowest;
  return top;
}

void CoinSection::layPattern(const Pattern& p, int x, int topY) {
  // Each column starts one phase after the one before and each coin one after the coin above it,
  // so the animation runs diagonally across the block: in a full pattern the coin at row 2, column
  // 3 starts at phase 5.
  int columnPhase = 0;
  for (int c = 0; c < p.columns; ++c) {
    int phase = columnPhase;
    for (int r = 0; r < p.rows; ++r) {
      // An empty cell uses up no phase, so the next coin below follows on directly.
      if (!p.coinAt(r, c)) continue;
      auto coin = newItem<CoinSectionItem>(x + c * CELL, topY + r * CELL);
      coin->animDelay = phase;
      coin->init(random());
      sectionItems.push_back(std::move(coin));
      phase = phase >= CoinSectionItem::MAXANIMDELAY ? 0 : phase + 1;
    }
    columnPhase = columnPhase >= CoinSectionItem::MAXANIMDELAY ? 0 : columnPhase + 1;
  }
}

void CoinSection::init(double x, double y, int depth) {
  GameSection::init(x, y, depth);
  double px = x + game::VIEWWIDTH + random().intRange(0, 99);
  const int patterns = random().intRange(1, MAXPATTERNSINSECTION);
  // The draws come in a fixed order, pattern, height, then gap; changing it changes the layout
  // that a given seed yields.
  for (int n = 0; n < patterns; ++n) {
    const Pattern& p = *coinPatterns[random().intRange(0, 11)];
    const int top = clampTop(y + random().intRange(-200, 199), p.rows, depth);
    layPattern(p, static_cast<int>(px), top);
    // A block of 5 columns takes 240, so the next one starts 340 to 539 further on.
    px += p.columns * CELL + 100 + random().intRange(0, 199);
    // Includes the gap after the last block, so the section outlasts its last coin a little.
    sectionEnd = static_cast<int>(px);
  }
  layoutDone();
}

void CoinSection::update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero) {
  if (sectionItems.empty() || sectionEnd < viewX) {
    // The caller, DrubbleMain::updateSections, kills and erases the section once it sees this.
    live = false;
    return;
  }
  const bool magnet = hero.addOnActive && ctx.parts.shop->equippedAddOn == PlibShop::MAGNET;
  // Taken once for the whole loop: items are only marked inside it and taken out by
  // removeMarkedItems at the end, so the indexes must stay put until then.
  const int n = int(sectionItems.size());
  for (int i = 0; i < n; ++i) {
    auto& coin = itemAt<CoinSectionItem>(i);
    if (!coin.live) {
      markForRemoval(i);
      continue;
    }
    if (WINDOW.contains(coin, viewX, viewY)) {
      const double cx = coin.worldX + CENTRE, cy = coin.worldY + CENTRE;
      // A square and not a circle: a coin 40 away on both axes is still taken.
      if (std::fabs(hero.wx - cx) <= REACH && std::fabs(hero.wy - cy) <= REACH) {
        // Collected, whatever the hero's state: a killed hero drifting on still collects.
        coin.live = false;
        removeClip(i);
        markForRemoval(i);
        if (auto sparkle = ctx.parts.clipPool->take(kSparkle)) {
          sparkle->setX(cx);
          sparkle->setY(cy);
          container.addChild(sparkle);
        }
        ctx.run.coins += 1;
        ctx.parts.sound->playSoundAt(kCoinSound, cx);
        continue;
      }
      if (!coin.clip) {
        if (rt::MovieClip* clip = takeClip(i, container)) {
          clip->setX(coin.worldX);
          clip->setY(coin.worldY);
        }
      }
      // Frames count from 1, so phase 0 shows frame 1. A phase past the clip's last frame leaves
      // the clip as it is.
      if (coin.clip && coin.animDelay < coin.clip->totalFrames()) coin.clip->gotoAndPlay(coin.animDelay + 1);
      if (magnet) {
        const double dx = hero.wx - cx, dy = hero.wy - cy;
        if (std::fabs(dx) < 120 && std::fabs(dy) < 120) {
          // Closes a third of the gap each tick: with the hero standing still, a coin 90 away is
          // at about 60, then 40. Reach was tested before this move, so a coin pulled within it is
          // collected on the next tick at the earliest.
          coin.setWorldX(coin.worldX + dx / 3);
          coin.setWorldY(coin.worldY + dy / 3);
          if (coin.clip) {
            coin.clip->setX(coin.worldX);
            coin.clip->setY(coin.worldY);
          }
        }
      }
    } else {
      // Outside the window a coin gives up its clip but stays in the list until it retires; should
      // it come into the window later, it takes a clip again.
      removeClip(i);
      if (WINDOW.retires(coin, viewX)) {
        coin.live = false;
        markForRemoval(i);
        continue;
      }
      // Coins lie in order of x: the rest are further ahead still.
      if (coin.worldX > viewX + game::VIEWWIDTH) break;
    }
    // The break above skips this for the coins still ahead, so they keep the phases they were laid
    // with.
    coin.animDelay = coin.animDelay >= CoinSectionItem::MAXANIMDELAY ? 0 : coin.animDelay + 1;
  }
  removeMarkedItems();
}
