// Two whole games in one process, ticked in turn: each plays exactly the session it plays alone,
// to the last line of its trace and its outward events.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "support/GameHarness.h"
#include "support/TestPaths.h"

namespace {

struct Session {
  uint64_t seed;
  std::unique_ptr<testpaths::TempDir> dir = std::make_unique<testpaths::TempDir>();
  std::string trace() const { return (dir->path() / "trace.jsonl").string(); }
  std::string events() const { return (dir->path() / "events.jsonl").string(); }
  host::Options options() const {
    host::Options o;
    o.seed = seed;
    o.bot = true;
    o.trace = trace();
    o.eventsOut = events();
    return o;
  }
};

void finish(testgame::GameHarness& h) {
  std::string error;
  ASSERT_TRUE(h.app().finish(&error)) << error;
}

constexpr int TICKS = 2500;

TEST(SideBySide, TwoBotSessionsTickedInTurnEachPlayTheirOwnSessionAlone) {
  Session aloneA{7}, aloneB{31};
  for (Session* s : {&aloneA, &aloneB}) {
    testgame::GameHarness h(s->options());
    ASSERT_TRUE(h.started()) << h.startError();
    h.ticks(TICKS);
    finish(h);
  }
  const std::string traceA = testpaths::readFile(aloneA.trace()), traceB = testpaths::readFile(aloneB.trace());
  // Enough of a session to hold runs, deaths and results screens.
  ASSERT_GT(std::count(traceA.begin(), traceA.end(), '\n'), 2000);
  ASSERT_NE(traceA, traceB);

  Session a{7}, b{31};
  {
    auto ha = std::make_unique<testgame::GameHarness>(a.options());
    auto hb = std::make_unique<testgame::GameHarness>(b.options());
    ASSERT_TRUE(ha->started() && hb->started());
    for (int t = 0; t < TICKS; ++t) {
      ha->ticks(1);
      hb->ticks(1);
    }
    finish(*ha);
    finish(*hb);
  }
  EXPECT_EQ(testpaths::readFile(a.trace()), traceA);
  EXPECT_EQ(testpaths::readFile(b.trace()), traceB);
  EXPECT_EQ(testpaths::readFile(a.events()), testpaths::readFile(aloneA.events()));
  EXPECT_EQ(testpaths::readFile(b.events()), testpaths::readFile(aloneB.events()));
}

}  // namespace
