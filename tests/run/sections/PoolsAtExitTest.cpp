// The sections' and items' pools die at exit like any static. A section held by a static that dies
// after them (made before them) keeps its items to itself: under ASan a section handing them to
// pools already gone fails the child's exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "run/GameSection.h"

namespace {

class HeldSection : public GameSection {
 public:
  HeldSection() : GameSection(GameSection::COINS, "Coin") {}
  void lay(int n) {
    for (int i = 0; i < n; ++i) sectionItems.push_back(newItem<SectionItem>(i * 10, 0));
  }
};

TEST(PoolsAtExitTest, ASectionOutlivingThePoolsExitsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no pool is made yet
  EXPECT_EXIT(
      {
        // Made before the pools, so destroyed after them.
        struct Held {
          Held() {}
          std::shared_ptr<HeldSection> section;
        };
        static Held held;
        held.section = std::make_shared<HeldSection>();
        held.section->lay(3);
        // A section that leaves before exit hands its items to the pool, so the pool dies full.
        std::make_shared<HeldSection>()->lay(2);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
