#include "run/GameSection.h"

#include <algorithm>

#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/services/Random.h"
#include "progress/PlibShop.h"
#include "run/CoinSection.h"
#include "run/DrubbleMain.h"
#include "run/AnglerFishSection.h"
#include "run/GrouperSection.h"
#include "run/MineSection.h"
#include "run/OysterSection.h"
#include "run/StarPlibSection.h"
#include "run/TentieSection.h"
#include "run/YourPlib.h"

bool GameSection::firstSection = true;
double GameSection::currentMaxSectionDifficulty = 2;
int GameSection::lastSection = -1;

namespace {

std::shared_ptr<GameSection> construct(int type) {
  switch (type) {
    case GameSection::COINS:
      return std::make_shared<CoinSection>();
    case GameSection::MINES:
      return std::make_shared<MineSection>();
    case GameSection::TENTIES:
      return std::make_shared<TentieSection>();
    case GameSection::OYSTER:
      return std::make_shared<OysterSection>();
    case GameSection::ANGLER:
      return std::make_shared<AnglerFishSection>();
    case GameSection::GROUPER:
      return std::make_shared<GrouperSection>();
    case GameSection::STARFISH:
      return std::make_shared<StarPlibSection>();
    default:
      return nullptr;
  }
}

bool excluded(int s) {
  if (s < GameSection::COINS || s > GameSection::STARFISH) return true;  // no such kind: draw again
  if (s == GameSection::lastSection) return true;
  // Groupers only come with the shark fin, or once the add-on no longer works.
  if (s == GameSection::GROUPER && YourPlib::addOnActive && PlibShop::equippedAddOn != PlibShop::FIN)
    return true;
  if (s == GameSection::ANGLER && DrubbleMain::sleepingPills) return true;
  return false;
}

}  // namespace

std::shared_ptr<GameSection> GameSection::getNewSection(double x, double y, int depth, bool secondSection,
                                                        int forcedType) {
  if (forcedType != COINS) lastSection = -1;
  int s = lastSection;
  do {
    s = forcedType;
    if (!secondSection) {
      if (!firstSection) {
        s = static_cast<int>(rt::Random::random() * currentMaxSectionDifficulty);
      } else {
        s = COINS;
        firstSection = false;
      }
    }
  } while (excluded(s));
  lastSection = s;
  std::shared_ptr<GameSection> section = construct(s);
  if (secondSection && s == MINES) static_cast<MineSection&>(*section).extraMines = true;
  section->init(x, y, depth);
  return section;
}

void GameSection::spawnBatch(std::vector<std::shared_ptr<GameSection>>& sections, double xPos, double yPos,
                             int waterDepth) {
  const bool mayhem = PlibShop::equippedAwesome == PlibShop::MAYHEM;
  sections.push_back(getNewSection(xPos, yPos, waterDepth));
  switch (sections.back()->sectionType) {
    case TENTIES:
      sections.push_back(getNewSection(xPos, waterDepth - 240, waterDepth, true, COINS));
      break;
    case ANGLER: {
      auto& fight = static_cast<AnglerFishSection&>(*sections.back());
      sections.push_back(getNewSection(xPos, yPos, waterDepth, true, MINES));
      fight.mineField = sections.back();
      return;  // the angler's own mine field; mayhem adds nothing more
    }
    case GROUPER:
      sections.push_back(getNewSection(xPos, yPos, waterDepth, true, TENTIES));
      break;
    default:
      break;
  }
  if (mayhem) sections.push_back(getNewSection(xPos, yPos, waterDepth, true, MINES));
}

void GameSection::reset() {
  firstSection = true;
  currentMaxSectionDifficulty = 2;
  lastSection = -1;
}

GameSection::GameSection(int type, std::string clipClass) : sectionType(type), clipClass_(std::move(clipClass)) {}

GameSection::~GameSection() = default;

void GameSection::init(double x, double /*y*/, int /*depth*/) {
  sectionStart = sectionEnd = static_cast<int>(x);
  sectionItems.clear();
  clipPool.clear();
  live = true;
}

void GameSection::update(rt::DisplayObjectContainer& /*container*/, double viewX, double /*viewY*/,
                         YourPlib& /*hero*/) {
  if (sectionItems.empty() || sectionEnd < viewX) live = false;
}

void GameSection::removeClip(int i) {
  SectionItem& item = *sectionItems[i];
  if (!item.clip) return;
  if (auto* parent = item.clip->parent()) parent->removeChild(item.clip.get());
  item.clip->gotoAndStop(1);
  clipPool.push_back(std::move(item.clip));
  item.clip.reset();
}

void GameSection::kill() {
  live = false;
  for (auto& item : sectionItems) {
    item->live = false;
    if (item->clip) {
      if (auto* parent = item->clip->parent()) parent->removeChild(item->clip.get());
    }
  }
  sectionItems.clear();
  clipPool.clear();
}

rt::MovieClip* GameSection::takeClip(int i, rt::DisplayObjectContainer& container) {
  SectionItem& item = *sectionItems[i];
  if (item.clip) return item.clip.get();
  if (!clipPool.empty()) {
    item.clip = std::move(clipPool.back());
    clipPool.pop_back();
  } else {
    item.clip = rt::Library::instance().createClip(clipClass_);
    if (!item.clip) return nullptr;
    ++clipsMade_;
  }
  container.addChildAt(item.clip, 0);
  return item.clip.get();
}

void GameSection::removeMarkedItems() {
  const int n = int(sectionItems.size());
  for (int i = 0; i < n; ++i)
    if (sectionItems[i]->markedForRemoval) removeClip(i);  // a marked item keeps no clip on show
  // One pass keeps the order; the same as erasing the marked ones from the highest index down.
  auto keep = std::remove_if(sectionItems.begin(), sectionItems.end(),
                             [](const std::unique_ptr<SectionItem>& it) { return it->markedForRemoval; });
  sectionItems.erase(keep, sectionItems.end());
}

void GameSection::layoutDone() { clipPool.reserve(sectionItems.size()); }
