/*
 * Draws batches of sections and hands out pooled ones. spawnBatch picks the random stream,
 * drawBatch adds the companions, and getNewSection chooses a kind, takes a section from construct
 * and lays it out. Ownership counts tell which pooled sections are free, so whoever keeps a
 * section's shared_ptr keeps it from being used again.
 */
#include "run/SectionFactory.h"

#include "platform/services/Random.h"
#include "general/GameParts.h"
#include "progress/PlibShop.h"
#include "run/ClipPool.h"
#include "run/GameSection.h"
#include "run/SectionKinds.h"

SectionFactory::SectionFactory(RunContext& context) : ctx_(context), pools_(sectionKinds().size()) {}

SectionFactory::~SectionFactory() = default;

std::shared_ptr<GameSection> SectionFactory::construct(const SectionKind& kind) {
  auto& pool = pools_[size_t(kind.type)];
  // Taken by reference, because a copy would raise the count to 2 and no section would ever look
  // free.
  for (auto& s : pool)
    if (s.use_count() == 1) return s;
  auto s = kind.make(ctx_);
  pool.push_back(s);
  return s;
}

bool SectionFactory::excluded(int s) const {
  const SectionKind* kind = findSectionKind(s);
  if (!kind) return true;  // no such kind: draw again
  if (s == lastSection) return true;
  return kind->excluded && kind->excluded(ctx_);
}

int SectionFactory::maxDifficulty() { return int(sectionKinds().size()); }

std::shared_ptr<GameSection> SectionFactory::getNewSection(double x, double y, int depth, bool secondSection,
                                                           int forcedType) {
  // Unforced calls pass the default type, COINS, and so keep the memory. Clearing it for a
  // companion lets a forced mine field follow a drawn one.
  if (forcedType != GameSection::COINS) lastSection = -1;
  int s = lastSection;
  do {
    s = forcedType;
    if (!secondSection) {
      if (!firstSection) {
        // The fraction is dropped: with a difficulty of 2, a draw of 0.6 gives 1.2 and so kind 1,
        // mines.
        s = static_cast<int>(ctx_.parts.random->random() * currentMaxSectionDifficulty);
      } else {
        s = GameSection::COINS;
        firstSection = false;
      }
    }
  } while (excluded(s));
  lastSection = s;
  const SectionKind& kind = *findSectionKind(s);
  std::shared_ptr<GameSection> section = construct(kind);
  // Has to come before init, which reads what it sets, such as the mine field's extraMines.
  if (kind.beforeLayout) kind.beforeLayout(*section, secondSection);
  section->init(x, y, depth);
  return section;
}

void SectionFactory::spawnBatch(std::vector<std::shared_ptr<GameSection>>& sections, double xPos, double yPos,
                                int waterDepth) {
  if (!dailySea) {
    drawBatch(sections, xPos, yPos, waterDepth);
    return;
  }
  // Whatever the batch's making draws (its kinds and their layouts) comes from the batch's stream.
  rt::Random& random = *ctx_.parts.random;
  // A full copy of the generator's state; assigning it back makes the run's stream go on as if the
  // batch had drawn nothing.
  const rt::Random run = random;
  random.seed(game::daily::batchSeed(*dailySea, batchNumber++));
  drawBatch(sections, xPos, yPos, waterDepth);
  random = run;
}

void SectionFactory::drawBatch(std::vector<std::shared_ptr<GameSection>>& sections, double xPos, double yPos,
                               int waterDepth) {
  const bool mayhem = ctx_.parts.shop->equippedAwesome == PlibShop::MAYHEM;
  std::shared_ptr<GameSection> drawn = getNewSection(xPos, yPos, waterDepth);
  sections.push_back(drawn);
  const SectionKind& kind = *findSectionKind(drawn->sectionType);
  if (kind.companionType >= 0) {
    // With a sea floor at 900 and a value of 300 the companion's top is at 600; 0 means the view's
    // corner.
    const double y = kind.companionAboveSeabed ? waterDepth - kind.companionAboveSeabed : yPos;
    sections.push_back(getNewSection(xPos, y, waterDepth, true, kind.companionType));
    if (kind.takeCompanion) kind.takeCompanion(*drawn, sections.back());
  }
  if (mayhem && !kind.endsBatch) sections.push_back(getNewSection(xPos, yPos, waterDepth, true, GameSection::MINES));
}

void SectionFactory::prepare() {
  if (prepared_) return;
  prepared_ = true;
  // Holding each section here keeps its count above 1; otherwise construct would return the same
  // one again for a kind that needs two.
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
    ctx_.parts.clipPool->prepare(made.back()->clipClass(), count);
  }
  ctx_.parts.itemPools->keepNewItems(std::move(items));
  // Every coin or pearl taken shows a sparkle for a few ticks; the angler fish's health bar lasts
  // past the fight, so a second one may come while it goes.
  ctx_.parts.clipPool->prepare("CoinSparkle", 24);
  ctx_.parts.clipPool->prepare("AnglerFishHealth", 2);
}
