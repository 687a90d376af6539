// The items sections let go of are kept by their game's run for later layouts: a game's pools
// are its own, and a game goes with its sections and their items (ASan checks the order).
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "run/GameSection.h"
#include "support/TestGame.h"

namespace {

class HeldSection : public GameSection {
 public:
  explicit HeldSection(RunContext& context) : GameSection(context, GameSection::COINS, "Coin") {}
  // Lays n items and returns where they live.
  std::set<const SectionItem*> lay(int n) {
    std::set<const SectionItem*> at;
    for (int i = 0; i < n; ++i) {
      sectionItems.push_back(newItem<SectionItem>(i * 10, 0));
      at.insert(sectionItems.back().get());
    }
    return at;
  }
};

TEST(ItemPools, ASectionsItemsGoBackToItsOwnGamesPoolsOnly) {
  testgame::TestGame a, b;
  std::set<const SectionItem*> laidInA = std::make_shared<HeldSection>(a.context())->lay(3);
  // Another game lays new items: the first game's kept ones are not its to take.
  auto inB = std::make_shared<HeldSection>(b.context());
  for (const SectionItem* item : inB->lay(3)) EXPECT_EQ(laidInA.count(item), 0u);
  // The first game's next layout takes its own back.
  auto againInA = std::make_shared<HeldSection>(a.context());
  EXPECT_EQ(againInA->lay(3), laidInA);
}

TEST(ItemPools, AGameGoesWithItsSectionsPoolsAndItems) {
  auto game = std::make_unique<testgame::TestGame>();
  DrubbleMain& run = game->run();
  run.gameSections.push_back(std::make_shared<HeldSection>(run.context));
  static_cast<HeldSection&>(*run.gameSections.back()).lay(4);
  std::make_shared<HeldSection>(run.context)->lay(2);  // leaves its items in the pools
  run.factory.prepare();  // the factory's own sections and items, and the pooled clips
  game.reset();
  SUCCEED();  // under ASan, a section handing items to pools already gone fails here
}

}  // namespace
