#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "run/ItemScan.h"
#include "run/RunContext.h"
#include "run/SectionItem.h"
#include "run/SectionKind.h"

namespace rt {
class DisplayObjectContainer;
class MovieClip;
class Random;
}  // namespace rt
class YourPlib;

// The items sections let go of, by kind, for later layouts; the run keeps one for the game's life.
class ItemPools {
 public:
  // Items made ahead of any run, kept for the layouts to come.
  void keepNewItems(std::vector<std::unique_ptr<SectionItem>> items);
  // A kept item of the kind, or null.
  std::unique_ptr<SectionItem> reuse(const std::type_info& kind);
  // Keeps an item for a later layout; its clip is let go.
  void keep(std::unique_ptr<SectionItem> item);
  // Room for `more` items of the kind, so keeping them never allocates.
  void reserve(const std::type_info& kind, size_t more);

 private:
  using Pool = std::vector<std::unique_ptr<SectionItem>>;
  Pool& poolOf(const std::type_info& kind);
  std::vector<std::pair<std::type_index, Pool>> items_;
};

// A stretch of the sea: a batch of items laid out ahead of the view at once, shown through pooled
// clips while they are near the view, acting on the hero, and over once the view has passed it.
// What each kind is, is its descriptor (SectionKind.h); SectionFactory makes them.
class GameSection {
 public:
  // Section kinds' numbers, in the order they enter the game as the difficulty rises.
  static constexpr int COINS = 0, MINES = 1, OYSTER = 2, TENTIES = 3, ANGLER = 4, GROUPER = 5,
                       STARFISH = 6;
  // Named, but no kind exists for them and they are never drawn.
  static constexpr int PIRANHAS = 7, BUBBLES = 8;

  GameSection(RunContext& context, int type, std::string clipClass);
  virtual ~GameSection();
  GameSection(const GameSection&) = delete;
  GameSection& operator=(const GameSection&) = delete;

  // The game's parts and the run, whose pools, counters and random source the section uses.
  RunContext& ctx;
  int sectionType;
  int sectionStart = 0;  // world x of the request
  int sectionEnd = 0;    // the view's left edge must pass it for the section to end
  std::vector<std::unique_ptr<SectionItem>> sectionItems;  // in order of x
  std::vector<std::shared_ptr<rt::MovieClip>> clipPool;    // clips of items that left the view
  bool live = true;

  // Base set-up; every kind calls it first and then lays out its items.
  virtual void init(double x, double y, int depth);
  // Base rule: the section ends when it has no items left or the view's left edge passed
  // sectionEnd. Kinds extend it with their own walk over the items.
  virtual void update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero);
  // Returns item i's clip, if it has one, to the pool: out of its container, back to frame 1.
  void removeClip(int i);
  // Ends the section: no item live, no clip left in any container, items and pool dropped.
  void kill();

  // The game's random source, which every layout draws from.
  rt::Random& random() { return *ctx.parts.random; }

  // Library clip the section's items are shown by.
  const std::string& clipClass() const { return clipClass_; }
  // Clips this section has made so far (pooled ones are reused, so this stays at the most items
  // it ever had in view at once).
  int clipsMade() const { return clipsMade_; }

 protected:
  // Gives item i a clip if it has none: the last pooled clip, else a new one of clipClass(),
  // added at the bottom of the container. Null when the art has no such clip.
  rt::MovieClip* takeClip(int i, rt::DisplayObjectContainer& container);
  // The walk's removal marks: marked items leave the list after the walk, order kept.
  void markForRemoval(int i) { sectionItems[i]->markedForRemoval = true; }
  void removeMarkedItems();
  // Called at the end of a layout: makes room in the pool for every item, so returning clips
  // never allocates.
  void layoutDone();

  // A new item of a layout: one that left an earlier section, set up again as new, or a new one.
  template <class Item>
  std::unique_ptr<Item> newItem(int x, int y) {
    std::unique_ptr<SectionItem> kept = reuseItem(typeid(Item));
    if (!kept) return std::make_unique<Item>(x, y);
    auto* item = static_cast<Item*>(kept.release());
    *item = Item(x, y);
    return std::unique_ptr<Item>(item);
  }
  // Items leave a section into the run's pool by kind, for later layouts; their clips are let go.
  std::unique_ptr<SectionItem> reuseItem(const std::type_info& kind);
  void keepItem(std::unique_ptr<SectionItem> item);
  void keepAllItems();

  template <class Item>
  Item& itemAt(int i) {
    return static_cast<Item&>(*sectionItems[i]);
  }

  // The common item walk. For each item in list order: a dead one is marked; a live one advances
  // itself (its update) and then, inside the window, meets inside(i) (hit test and clip); outside
  // it gives its clip back and, once behind the retirement line, retires: retired(i) runs, the item
  // stops being live and is marked. Marked items leave the list after the walk.
  template <class Inside, class Retired>
  void scanItems(const ScanWindow& w, double viewX, double viewY, Inside&& inside, Retired&& retired) {
    const int n = int(sectionItems.size());
    for (int i = 0; i < n; ++i) {
      SectionItem& it = *sectionItems[i];
      if (!it.live) {
        markForRemoval(i);
        continue;
      }
      it.update();
      if (w.contains(it, viewX, viewY)) {
        inside(i);
      } else {
        removeClip(i);
        if (w.retires(it, viewX)) {
          retired(i);
          it.live = false;
          markForRemoval(i);
        }
      }
    }
    removeMarkedItems();
  }
  template <class Inside>
  void scanItems(const ScanWindow& w, double viewX, double viewY, Inside&& inside) {
    scanItems(w, viewX, viewY, inside, [](int) {});
  }

 private:
  std::string clipClass_;
  int clipsMade_ = 0;
};
