/*
 * Runs a pseudo-random storm of timeline jumps, removals and re-parenting against a small tree of
 * nested clips, and checks the tree after each of 400 ticks. The changes are made from frame
 * scripts and Removed listeners, so they strike while the stage is advancing or a removal is under
 * way. Afterwards the scenario drops its references, and the live clip count must return to its
 * starting value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "Fixture.h"
#include "platform/display/Shape.h"
#include "support/TestArt.h"

namespace rt::test {
namespace {

using K = FrameAction::Kind;

class DisplayStress : public DisplayTest {
 protected:
  uint32_t seed = 0;
  size_t clipsAtStart = MovieClip::liveClipCount();
  void runScenario();
  // A linear congruential step that relies on unsigned wrap-around. The low eight bits are dropped
  // because they repeat with short periods; n must be positive.
  int next(int n) {
    seed = seed * 1664525u + 1013904223u;
    return int((seed >> 8) % uint32_t(n));
  }
  // Every child points back at its container and shares its stage.
  static void checkTree(const DisplayObjectContainer& c, int& count) {
    for (auto& ch : c.children()) {
      ++count;
      // A failed ASSERT returns only from this call, not from its callers, which is why they ask
      // HasFatalFailure() afterwards.
      ASSERT_EQ(ch->parent(), &c);
      ASSERT_EQ(ch->stage(), c.stage());
      if (auto* cc = dynamic_cast<DisplayObjectContainer*>(ch.get())) checkTree(*cc, count);
    }
  }
};

// Scripts and listeners that jump, remove, re-add and drop clips at random, ticks and pointer
// events in between: the tree stays consistent and every clip is freed at the end.
TEST_F(DisplayStress, RandomGotosAndRemovalsFromScriptsKeepTheTreeSound) {
  for (uint32_t s : {12345u, 1u, 2u, 3u, 77u, 4242u, 99999u, 31337u}) {
    seed = s;
    runScenario();
    if (HasFatalFailure()) return;
    EXPECT_EQ(MovieClip::liveClipCount(), clipsAtStart) << "seed " << s;
    testart::clearLibrary();
  }
}

void DisplayStress::runScenario() {
  SCOPED_TRACE("seed " + std::to_string(seed));
  ClipBuilder("Leaf", 4).action(4, K::Detach).add();
  ClipBuilder mid("Mid", 6);
  int l1 = mid.clip("l1", "Leaf"), l2 = mid.clip("l2", "Leaf"), box = mid.rect("box", {0, 0, 30, 30});
  mid.on(1, 4, l1).on(3, 6, l2, {5, 5}).on(1, 6, box).label("two", 2).action(6, K::GotoAndPlay, "two").add();
  ClipBuilder top("Top", 5);
  int m1 = top.clip("m1", "Mid"), m2 = top.clip("m2", "Mid");
  top.on(1, 5, m1).on(2, 3, m2, {40, 0}).add();

  std::vector<std::shared_ptr<MovieClip>> roots;
  for (int i = 0; i < 4; ++i) {
    auto r = make("Top");
    r->setUseHandCursor(false);  // the roots themselves stay put
    r->setX(80.0 * i);
    stage->addChild(r);
    roots.push_back(r);
  }
  std::shared_ptr<MovieClip> spare;
  auto mischief = [this, &roots, &spare](MovieClip* self) {
    switch (next(12)) {
      case 0: self->gotoAndStop(1 + next(6)); break;
      case 1: self->gotoAndPlay(1 + next(6)); break;
      case 2: if (self->parent()) self->parent()->removeChild(self); break;
      // A clip kept in spare survives its removal, so a later case can add it back under some
      // root.
      case 3: spare = std::dynamic_pointer_cast<MovieClip>(self->weak_from_this().lock()); break;
      case 4: if (spare && !roots.empty()) roots[size_t(next(int(roots.size())))]->addChild(spare); break;
      case 5: spare.reset(); break;
      case 6: self->play(); break;
      case 7: if (self->parent()) self->parent()->removeChildren(); break;
      case 8: self->addChild(Library::instance().createClip("Leaf")); break;
      case 9: if (self->numChildren() > 1) self->setChildIndex(self->getChildAt(0).get(), next(4)); break;
      case 10: next(2) ? self->nextFrame() : self->prevFrame(); break;
      default: break;
    }
  };
  for (int t = 0; t < 400; ++t) {
    // New clips, at any depth, pick up scripts as they appear.
    std::function<void(DisplayObjectContainer&)> arm = [&](DisplayObjectContainer& c) {
      for (int i = 0; i < c.numChildren(); ++i) {
        auto mc = std::dynamic_pointer_cast<MovieClip>(c.getChildAt(i));
        if (!mc) continue;
        // Children come before the armed check, since a clip armed earlier may have gained new
        // ones.
        arm(*mc);
        if (mc->useHandCursor() == false) continue;
        mc->setUseHandCursor(false);  // marks it armed
        MovieClip* raw = mc.get();
        // The script holds a raw pointer: a shared one would make the clip own itself through its
        // script and never be freed.
        for (int f = 1; f <= 6; ++f) mc->addFrameScript(f, [raw, &mischief] { mischief(raw); });
        mc->addEventListener(EventType::Removed, [raw, &mischief](Event& e) {
          // The target check skips removals of descendants whose event reaches this clip.
          if (e.target == raw) mischief(raw);
        });
      }
    };
    arm(*stage);
    stage->tick();
    stage->pointerMove(next(400), next(60));
    if (next(4) == 0) stage->pointerDown(next(400), next(60));
    if (next(4) == 0) stage->pointerUp(next(400), next(60));
    int count = 0;
    checkTree(*stage, count);
    if (HasFatalFailure()) return;
  }
  // spare and roots must let go here, before the caller compares live clip counts.
  spare.reset();
  for (auto& r : roots) stage->removeChild(r.get());
  roots.clear();
}

}  // namespace
}  // namespace rt::test
