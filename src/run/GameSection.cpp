#include "run/GameSection.h"

#include <algorithm>
#include <typeindex>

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
#include "run/ClipPool.h"

bool GameSection::firstSection = true;
namespace {
bool prepared = false;
}
double GameSection::currentMaxSectionDifficulty = 2;
int GameSection::lastSection = -1;

namespace {

std::shared_ptr<GameSection> make(int type) {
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

using ItemPool = std::vector<std::unique_ptr<SectionItem>>;

// The sections made so far, by kind (one is free again once only its pool holds it), and the
// items sections let go of, by kind. Made on first use and destroyed at exit like any static;
// sections that die with it, or later (held by statics that die after it), keep their items to
// themselves.
struct Pools {
  std::vector<std::pair<std::type_index, ItemPool>> items;
  std::vector<std::shared_ptr<GameSection>> sections[GameSection::MAXDIFF];
  ~Pools();
};
bool poolsGone = false;
Pools::~Pools() { poolsGone = true; }

Pools& pools() {
  static Pools p;
  return p;
}

std::shared_ptr<GameSection> construct(int type) {
  if (type < 0 || type >= GameSection::MAXDIFF) return make(type);
  auto& pool = pools().sections[type];
  for (auto& s : pool)
    if (s.use_count() == 1) return s;
  auto s = make(type);
  if (s) pool.push_back(s);
  return s;
}

ItemPool& itemPool(const std::type_info& kind) {
  auto& items = pools().items;
  for (auto& [k, pool] : items)
    if (k == std::type_index(kind)) return pool;
  return items.emplace_back(std::type_index(kind), ItemPool{}).second;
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
  if (s == MINES) static_cast<MineSection&>(*section).extraMines = secondSection;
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

namespace {

template <class Item>
void keepNewItems(int count, std::vector<std::unique_ptr<SectionItem>>& out) {
  for (int i = 0; i < count; ++i) out.push_back(std::make_unique<Item>(0, 0));
}

}  // namespace

void GameSection::prepare() {
  if (prepared) return;
  prepared = true;
  int mostCoins = 0;
  for (const CoinSection::Pattern* p : CoinSection::coinPatterns) {
    int n = 0;
    for (int r = 0; r < p->rows; ++r)
      for (int c = 0; c < p->columns; ++c) n += p->coinAt(r, c);
    mostCoins = std::max(mostCoins, n);
  }
  mostCoins *= CoinSection::MAXPATTERNSINSECTION;
  // A batch comes only once the one before has gone: at most the drawn section, its companion and
  // the mayhem field, so two mine fields (the widest and a dense one) and two anemone beds.
  struct Need {
    int type, sections, items;
  };
  const Need needs[] = {
      {COINS, 1, mostCoins}, {MINES, 2, 19 + MineSection::DENSECOUNT}, {TENTIES, 2, 2 * 5},
      {OYSTER, 1, 4},        {GROUPER, 1, 5},                          {STARFISH, 1, 9},
      {ANGLER, 1, 1},
  };
  std::vector<std::shared_ptr<GameSection>> made;
  std::vector<std::unique_ptr<SectionItem>> items;
  for (const Need& n : needs) {
    for (int i = 0; i < n.sections; ++i) {
      made.push_back(construct(n.type));
      made.back()->sectionItems.reserve(size_t(n.items));
      made.back()->clipPool.reserve(size_t(n.items));
    }
    switch (n.type) {
      case COINS: keepNewItems<CoinSectionItem>(n.items, items); break;
      case MINES: keepNewItems<MineSectionItem>(n.items, items); break;
      case TENTIES: keepNewItems<TentieSectionItem>(n.items, items); break;
      case OYSTER: keepNewItems<OysterSectionItem>(n.items, items); break;
      case GROUPER: keepNewItems<GrouperSectionItem>(n.items, items); break;
      case STARFISH: keepNewItems<StarPlibSectionItem>(n.items, items); break;
      case ANGLER: keepNewItems<AnglerFishSectionItem>(n.items, items); break;
      default: break;
    }
    ClipPool::prepare(made.back()->clipClass(), n.items);
  }
  // Room in the pools for every item at once, then the items themselves.
  for (auto& it : items) {
    const SectionItem& item = *it;
    auto& pool = itemPool(typeid(item));
    if (pool.capacity() < pool.size() + items.size()) pool.reserve(pool.size() + items.size());
  }
  for (auto& it : items) keepItem(std::move(it));
  // Every coin or pearl taken shows a sparkle for a few ticks; the angler fish's health bar lasts
  // past the fight, so a second one may come while it goes.
  ClipPool::prepare("CoinSparkle", 24);
  ClipPool::prepare("AnglerFishHealth", 2);
}

void GameSection::reset() {
  prepared = false;
  for (auto& pool : pools().sections) pool.clear();
  pools().items.clear();
  ClipPool::reset();
  firstSection = true;
  currentMaxSectionDifficulty = 2;
  lastSection = -1;
}

GameSection::GameSection(int type, std::string clipClass) : sectionType(type), clipClass_(std::move(clipClass)) {}

GameSection::~GameSection() { keepAllItems(); }

std::unique_ptr<SectionItem> GameSection::reuseItem(const std::type_info& kind) {
  auto& pool = itemPool(kind);
  if (pool.empty()) return nullptr;
  std::unique_ptr<SectionItem> item = std::move(pool.back());
  pool.pop_back();
  return item;
}

void GameSection::keepItem(std::unique_ptr<SectionItem> item) {
  if (!item || poolsGone) return;
  item->clip.reset();
  const SectionItem& kept = *item;
  auto& pool = itemPool(typeid(kept));
  pool.push_back(std::move(item));
}

void GameSection::keepAllItems() {
  for (auto& item : sectionItems) keepItem(std::move(item));
  sectionItems.clear();
}

void GameSection::init(double x, double /*y*/, int /*depth*/) {
  sectionStart = sectionEnd = static_cast<int>(x);
  keepAllItems();
  clipPool.clear();
  live = true;
  clipsMade_ = 0;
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
      ClipPool::rest(*item->clip);
    }
  }
  keepAllItems();
  for (auto& clip : clipPool) ClipPool::rest(*clip);
  clipPool.clear();
}

rt::MovieClip* GameSection::takeClip(int i, rt::DisplayObjectContainer& container) {
  SectionItem& item = *sectionItems[i];
  if (item.clip) return item.clip.get();
  if (!clipPool.empty()) {
    item.clip = std::move(clipPool.back());
    clipPool.pop_back();
  } else {
    item.clip = ClipPool::take(clipClass_);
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
  size_t kept = 0;
  for (auto& it : sectionItems) {
    if (it->markedForRemoval) keepItem(std::move(it));
    else sectionItems[kept++] = std::move(it);
  }
  sectionItems.resize(kept);
}

void GameSection::layoutDone() {
  clipPool.reserve(sectionItems.size());
  // The items' pool gets room for these too, so the walk that retires them never grows it.
  const std::type_info* last = nullptr;
  for (auto& it : sectionItems) {
    const SectionItem& item = *it;
    if (last && typeid(item) == *last) continue;
    last = &typeid(item);
    auto& pool = itemPool(*last);
    pool.reserve(pool.size() + sectionItems.size());
  }
}
