#include <set>
#include <typeindex>

#include "run/SectionFactory.h"
#include "run/SectionKinds.h"
#include "run/sections/SectionFixture.h"
#include "screens/GameEndScreen.h"

namespace {

class SectionKinds : public SectionTest {};

// The list is keyed by the kinds' numbers: entry i is kind i, the numbers run without a gap from
// 0, so the difficulty's ceiling lets every kind in; numbers no kind has find nothing.
TEST_F(SectionKinds, TheListIsKeyedByTheKindsNumbers) {
  const auto kinds = sectionKinds();
  // The game's named kinds are all there.
  ASSERT_GT(kinds.size(), size_t(GameSection::STARFISH));
  for (size_t i = 0; i < kinds.size(); ++i) {
    ASSERT_NE(kinds[i], nullptr) << i;
    EXPECT_EQ(kinds[i]->type, int(i)) << kinds[i]->name;
    EXPECT_EQ(findSectionKind(int(i)), kinds[i]);
  }
  EXPECT_EQ(SectionFactory::maxDifficulty(), int(kinds.size()));
  for (int none : {-1, int(kinds.size()), 1000}) EXPECT_EQ(findSectionKind(none), nullptr) << none;
}

// What a descriptor makes is its own kind: the section carries the kind's number, and the items
// made for the pool ahead of a run are of the type the kind's layouts take from it (else every
// layout would make new items mid-run).
TEST_F(SectionKinds, EachKindMakesItsOwnSectionsAndPoolItems) {
  for (const SectionKind* kind : sectionKinds()) {
    SCOPED_TRACE(kind->name);
    auto made = kind->make(ctx());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->sectionType, kind->type);
    std::vector<std::unique_ptr<SectionItem>> items;
    kind->makeItems(3, items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_GE(kind->itemsAtOnce(), 1);
    EXPECT_GE(kind->sectionsAtOnce, 1);
    std::set<std::type_index> laid;
    for (int attempt = 0; attempt < 5 && laid.empty(); ++attempt) {
      if (kind->beforeLayout) kind->beforeLayout(*made, false);
      made->init(VIEWX + 700, VIEWY, DEPTH);
      for (auto& it : made->sectionItems) {
        const auto& item = *it;
        laid.insert(typeid(item));
      }
    }
    ASSERT_EQ(laid.size(), 1u);
    const auto& first = *items.front();
    EXPECT_EQ(*laid.begin(), std::type_index(typeid(first)));
    made->kill();
  }
}

// Every hazard that can take the last life says so: a headline for each length of run and a
// mission of its own; the results screen reads them, and a kind without them falls back.
TEST_F(SectionKinds, EveryKillerHasItsHeadlinesAndItsOwnMission) {
  std::set<int> missions;
  const std::set<int> killedBy = {PlibStats::KILLEDBYMINE, PlibStats::KILLEDBYTENTIE, PlibStats::KILLEDBYGROUPER,
                                  PlibStats::KILLEDBYSTARFISH, PlibStats::KILLEDBYANGLER};
  for (const SectionKind* kind : sectionKinds()) {
    SCOPED_TRACE(kind->name);
    if (kind->killedByMission) {
      EXPECT_TRUE(missions.insert(kind->killedByMission).second) << "shared mission";
      ASSERT_NE(kind->headline, nullptr);
      ASSERT_NE(kind->longRunHeadline, nullptr);
    }
    if (kind->headline) {
      EXPECT_EQ(GameEndScreen::headline(kind->type, 10, true), kind->headline);
      EXPECT_EQ(GameEndScreen::headline(kind->type, GameEndScreen::LONGRUN, true), kind->longRunHeadline);
    } else {
      EXPECT_EQ(GameEndScreen::headline(kind->type, 10, true), "FISH SPOTTED AT SEA!");
    }
  }
  // Each "killed by" mission of the game belongs to one kind.
  EXPECT_EQ(missions, killedBy);
}

// A companion is a kind the list knows, never the kind itself, and a kind is never its own
// companion's companion (a batch could not end).
TEST_F(SectionKinds, CompanionsAreKnownKindsAndEndTheBatch) {
  for (const SectionKind* kind : sectionKinds()) {
    SCOPED_TRACE(kind->name);
    if (kind->companionType < 0) {
      EXPECT_EQ(kind->takeCompanion, nullptr);
      continue;
    }
    const SectionKind* companion = findSectionKind(kind->companionType);
    ASSERT_NE(companion, nullptr);
    EXPECT_NE(companion->type, kind->type);
    EXPECT_NE(companion->companionType, kind->type);
  }
}

}  // namespace
