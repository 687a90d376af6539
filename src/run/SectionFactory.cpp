#include "run/SectionFactory.h"

#include "platform/services/Random.h"
#include "general/GameParts.h"
#include "progress/PlibShop.h"
#include "run/ClipPool.h"
#include "run/GameSection.h"
#include "run/SectionKinds.h"

bool SectionFactory::firstSection = true;
double SectionFactory::currentMaxSectionDifficulty = 2;
int SectionFactory::lastSection = -1;

namespace {

// The sections made so far, by kind (one is free again once only its pool holds it), and whether
// prepare() has filled them. Made on first use and destroyed at exit like any static.
struct SectionPools {
  using Pool = std::vector<std::shared_ptr<GameSection>>;
  std::vector<Pool> byKind = std::vector<Pool>(sectionKinds().size());
  bool prepared = false;
};

SectionPools& sectionPools() {
  static SectionPools pools;
  return pools;
}

std::shared_ptr<GameSection> construct(const SectionKind& kind) {
  auto& pool = sectionPools().byKind[size_t(kind.type)];
  for (auto& s : pool)
    if (s.use_count() == 1) return s;
  auto s = kind.make();
  pool.push_back(s);
  return s;
}

bool excluded(const GameParts& parts, int s) {
  const SectionKind* kind = findSectionKind(s);
  if (!kind) return true;  // no such kind: draw again
  if (s == SectionFactory::lastSection) return true;
  return kind->excluded && kind->excluded(parts);
}

}  // namespace

int SectionFactory::maxDifficulty() { return int(sectionKinds().size()); }

std::shared_ptr<GameSection> SectionFactory::getNewSection(GameParts& parts, double x, double y, int depth,
                                                           bool secondSection, int forcedType) {
  if (forcedType != GameSection::COINS) lastSection = -1;
  int s = lastSection;
  do {
    s = forcedType;
    if (!secondSection) {
      if (!firstSection) {
        s = static_cast<int>(rt::Random::random() * currentMaxSectionDifficulty);
      } else {
        s = GameSection::COINS;
        firstSection = false;
      }
    }
  } while (excluded(parts, s));
  lastSection = s;
  const SectionKind& kind = *findSectionKind(s);
  std::shared_ptr<GameSection> section = construct(kind);
  if (kind.beforeLayout) kind.beforeLayout(*section, secondSection);
  section->init(x, y, depth);
  return section;
}

void SectionFactory::spawnBatch(GameParts& parts, std::vector<std::shared_ptr<GameSection>>& sections, double xPos,
                                double yPos, int waterDepth) {
  const bool mayhem = parts.shop->equippedAwesome == PlibShop::MAYHEM;
  std::shared_ptr<GameSection> drawn = getNewSection(parts, xPos, yPos, waterDepth);
  sections.push_back(drawn);
  const SectionKind& kind = *findSectionKind(drawn->sectionType);
  if (kind.companionType >= 0) {
    const double y = kind.companionAboveSeabed ? waterDepth - kind.companionAboveSeabed : yPos;
    sections.push_back(getNewSection(parts, xPos, y, waterDepth, true, kind.companionType));
    if (kind.takeCompanion) kind.takeCompanion(*drawn, sections.back());
  }
  if (mayhem && !kind.endsBatch) sections.push_back(getNewSection(parts, xPos, yPos, waterDepth, true, GameSection::MINES));
}

void SectionFactory::prepare() {
  if (sectionPools().prepared) return;
  sectionPools().prepared = true;
  std::vector<std::shared_ptr<GameSection>> made;
  std::vector<std::unique_ptr<SectionItem>> items;
  for (const SectionKind* kind : sectionKinds()) {
    const int count = kind->itemsAtOnce();
    for (int i = 0; i < kind->sectionsAtOnce; ++i) {
      made.push_back(construct(*kind));
      made.back()->sectionItems.reserve(size_t(count));
      made.back()->clipPool.reserve(size_t(count));
    }
    kind->makeItems(count, items);
    ClipPool::prepare(made.back()->clipClass(), count);
  }
  GameSection::keepNewItems(std::move(items));
  // Every coin or pearl taken shows a sparkle for a few ticks; the angler fish's health bar lasts
  // past the fight, so a second one may come while it goes.
  ClipPool::prepare("CoinSparkle", 24);
  ClipPool::prepare("AnglerFishHealth", 2);
}

void SectionFactory::reset() {
  sectionPools().prepared = false;
  for (auto& pool : sectionPools().byKind) pool.clear();
  GameSection::dropKeptItems();
  ClipPool::reset();
  firstSection = true;
  currentMaxSectionDifficulty = 2;
  lastSection = -1;
  for (const SectionKind* kind : sectionKinds())
    if (kind->reset) kind->reset();
}
