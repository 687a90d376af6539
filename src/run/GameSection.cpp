/*
 * Moves items and clips between a section and the pools they are reused from. init empties the
 * section, a kind's own layout then fills sectionItems and finishes with layoutDone, and the walk
 * of each tick takes clips, gives them back and marks items for removeMarkedItems to drop
 * afterwards. A returned clip waits in the section's own clipPool, while items go straight to the
 * pools shared between sections, filed by their class.
 */
#include "run/GameSection.h"

#include <typeindex>

#include "platform/display/MovieClip.h"
#include "run/ClipPool.h"

ItemPools::Pool& ItemPools::poolOf(const std::type_info& kind) {
  // A kind met for the first time gets an empty pool. Adding it can move the other pools in
  // memory, so a returned reference must not be held across a call for another kind.
  for (auto& [k, pool] : items_)
    if (k == std::type_index(kind)) return pool;
  return items_.emplace_back(std::type_index(kind), Pool{}).second;
}

void ItemPools::keepNewItems(std::vector<std::unique_ptr<SectionItem>> items) {
  // Room in the pools for every item at once, then the items themselves.
  for (auto& it : items) {
    const SectionItem& item = *it;
    auto& pool = poolOf(typeid(item));
    if (pool.capacity() < pool.size() + items.size()) pool.reserve(pool.size() + items.size());
  }
  for (auto& it : items) keep(std::move(it));
}

std::unique_ptr<SectionItem> ItemPools::reuse(const std::type_info& kind) {
  auto& pool = poolOf(kind);
  if (pool.empty()) return nullptr;
  std::unique_ptr<SectionItem> item = std::move(pool.back());
  pool.pop_back();
  return item;
}

void ItemPools::keep(std::unique_ptr<SectionItem> item) {
  if (!item) return;
  item->clip.reset();
  // typeid on a reference gives the item's real class, and the static_cast in newItem relies on a
  // pool holding just that class.
  const SectionItem& kept = *item;
  poolOf(typeid(kept)).push_back(std::move(item));
}

void ItemPools::reserve(const std::type_info& kind, size_t more) {
  auto& pool = poolOf(kind);
  pool.reserve(pool.size() + more);
}

GameSection::GameSection(RunContext& context, int type, std::string clipClass)
    : ctx(context), sectionType(type), clipClass_(std::move(clipClass)) {}

GameSection::~GameSection() { keepAllItems(); }

std::unique_ptr<SectionItem> GameSection::reuseItem(const std::type_info& kind) { return ctx.parts.itemPools->reuse(kind); }

void GameSection::keepItem(std::unique_ptr<SectionItem> item) { ctx.parts.itemPools->keep(std::move(item)); }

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
  // The next item to take this clip must not inherit its frame: a grouper given one still on the
  // swallow frame could not bite.
  item.clip->gotoAndStop(1);
  clipPool.push_back(std::move(item.clip));
  item.clip.reset();
}

void GameSection::kill() {
  live = false;
  // Clips leave their containers before keepAllItems runs, because keep drops the item's pointer
  // to its clip.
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
    item.clip = ctx.parts.clipPool->take(clipClass_);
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
  // With A, B, C, D and B marked, A stays at 0, C moves to 1, D to 2, and the resize cuts the list
  // to 3. Items before the first marked one move onto themselves, which unique_ptr allows.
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
    ctx.parts.itemPools->reserve(*last, sectionItems.size());
  }
}
