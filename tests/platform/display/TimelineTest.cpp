/*
 * Drives clips through stage ticks and direct goto calls, then checks frames, children, logged
 * events and script runs. A typical test declares a clip's frames with ClipBuilder, and add()
 * makes it available so that make() or a parent's timeline can create it by name. Creation already
 * builds frame 1 and runs its actions, so a script or listener attached afterwards sees only later
 * arrivals. Each tick first moves playing clips and updates their children, then sends EnterFrame,
 * then runs scripts of the frame reached. The fixture's log collects the order wherever several
 * steps must be compared.
 */
#include <gtest/gtest.h>

#include "Fixture.h"
#include "platform/display/Shape.h"

namespace rt::test {
namespace {

using K = FrameAction::Kind;

class DisplayTimeline : public DisplayTest {};

// Logs its construction and counts itself as a linked class.
class Logged : public MovieClip {
 public:
  // Null means no logging. A test that points this at its fixture's log must set it back to null
  // before it ends, because the log dies with the fixture while this static stays.
  static inline std::vector<std::string>* sink = nullptr;
  // Logging the child count, not just the call, shows that the children of frame 1 are already in
  // place when this hook runs.
  void constructed() override {
    if (sink) sink->push_back("constructed " + std::to_string(numChildren()));
  }
};

// One tick takes Host from frame 1 to 2, where "old" leaves and "kid" arrives. The expected log
// fixes the whole order: removals come before new children are built, a new child is constructed
// before its Added event, and EnterFrame listeners already see the new child while the frame's
// script has yet to run.
TEST_F(DisplayTimeline, TickRunsAdvanceConstructEnterFrameThenScripts) {
  Logged::sink = &log;
  Library::registerClass("Logged", [] { return std::make_shared<Logged>(); });
  ClipBuilder("Kid").linkedTo("Logged").add();
  ClipBuilder b("Host", 2);
  int old = b.rect("old", {0, 0, 1, 1});
  int kid = b.clip("kid", "Kid");
  b.on(1, old).on(2, kid).stopOn(2).add();

  auto host = make("Host");
  stage->addChild(host);
  auto oldObj = host->getChildByName("old");
  ASSERT_TRUE(oldObj);
  oldObj->addEventListener(EventType::Removed, [&](Event&) { log.push_back("removed old"); });
  host->addEventListener(EventType::Added, [&](Event& e) {
    // Added bubbles, so this listener hears about children too; the test on the target keeps
    // Host's own event out of the log.
    if (e.target != host.get()) log.push_back("added " + e.target->name());
  });
  host->addEventListener(EventType::EnterFrame, [&](Event&) {
    log.push_back("enter " + std::to_string(host->currentFrame()) + (host->getChildByName("kid") ? " kid" : ""));
  });
  host->addFrameScript(2, [&] { log.push_back("script 2"); });

  stage->tick();
  // "constructed 0" comes from Kid, which has no children of its own.
  std::vector<std::string> want = {"removed old", "constructed 0", "added kid", "enter 2 kid", "script 2"};
  EXPECT_EQ(log, want);
  Logged::sink = nullptr;
}

// From frame 1, five ticks give 2, 3, 1, 2, 3: the wrap takes a tick of its own and does not skip
// frame 1. With a single frame there is nothing to move to, so wrapping must not count as arriving
// again.
TEST_F(DisplayTimeline, PlayingClipWrapsToFrameOneAndOneFrameClipStays) {
  ClipBuilder("Three", 3).add();
  ClipBuilder("One", 1).add();
  auto three = make("Three");
  auto one = make("One");
  int oneScripts = 0;
  // Added after creation, so the run of frame 1 that belongs to creation is not counted.
  one->addFrameScript(1, [&] { ++oneScripts; });
  std::vector<int> frames;
  for (int i = 0; i < 5; ++i) {
    stage->tick();
    frames.push_back(three->currentFrame());
  }
  EXPECT_EQ(frames, (std::vector<int>{2, 3, 1, 2, 3}));
  EXPECT_EQ(one->currentFrame(), 1);
  EXPECT_EQ(oneScripts, 0) << "a one-frame clip never re-enters its frame";
}

TEST_F(DisplayTimeline, ClipsOffTheStageAdvanceToo) {
  ClipBuilder("Two", 2).add();
  // Held only by this variable and never given a parent: ticking must find clips without walking
  // the stage's tree.
  auto loose = make("Two");
  stage->tick();
  EXPECT_EQ(loose->currentFrame(), 2);
}

// The first two ticks reach frame 3 and the other four must leave it there. play() only clears the
// stop; the frame changes on the next tick, and frame 3's stop does not act a second time on the
// way out.
TEST_F(DisplayTimeline, StopActionHoldsTheFrame) {
  ClipBuilder("Stopper", 4).stopOn(3).add();
  auto c = make("Stopper");
  for (int i = 0; i < 6; ++i) stage->tick();
  EXPECT_EQ(c->currentFrame(), 3);
  EXPECT_FALSE(c->isPlaying());
  c->play();
  stage->tick();
  EXPECT_EQ(c->currentFrame(), 4);
}

TEST_F(DisplayTimeline, FrameOneActionsRunOnCreationArtBeforeCode) {
  ClipBuilder("Still", 3).stopOn(1).add();
  auto c = make("Still");
  EXPECT_FALSE(c->isPlaying());
  stage->tick();
  EXPECT_EQ(c->currentFrame(), 1);

  // Code scripts of a frame run after the art's: a play() added by code overrides the art's stop.
  c->addFrameScript(2, [&] { c->play(); });
  ClipBuilder("StopTwo", 3).stopOn(2).add();
  auto d = make("StopTwo");
  // Arrival on frame 2 runs the art's stop first and this play() second, so the clip ends the tick
  // playing and the next tick reaches 3. In the opposite order it would stay on 2.
  d->addFrameScript(2, [&] { d->play(); });
  stage->tick();
  EXPECT_EQ(d->currentFrame(), 2);
  EXPECT_TRUE(d->isPlaying());
  stage->tick();
  EXPECT_EQ(d->currentFrame(), 3);
}

// One row of the goto table: the call to make on a clip that plays on frame 2, and the state
// expected straight after it.
struct GotoCase {
  const char* what;
  std::function<void(MovieClip&)> go;
  int frame;
  bool playing;
  // Frames whose scripts ran, in order and with repeats, so {2, 2} means frame 2's script ran
  // twice.
  std::vector<int> scriptsRun;
};

// No tick follows the goto, so the checks prove that both the frame change and the target's
// scripts are complete when the call returns. Frame numbers are held within 1 to 5, so 99 becomes
// 5 and -3 becomes 1, while an unknown label leaves the frame and the playing state as they were.
// nextFrame and prevFrame also stop the clip.
TEST_F(DisplayTimeline, GotoChangesFrameAndRunsTargetScriptsBeforeReturning) {
  ClipBuilder b("Labels", 5);
  b.label("intro", 1).label("menu", 3).label("end", 5).add();
  const std::vector<GotoCase> cases = {
      {"number, stop", [](MovieClip& c) { c.gotoAndStop(4); }, 4, false, {4}},
      {"label, play", [](MovieClip& c) { c.gotoAndPlay("menu"); }, 3, true, {3}},
      {"past the end clamps", [](MovieClip& c) { c.gotoAndStop(99); }, 5, false, {5}},
      {"below one clamps", [](MovieClip& c) { c.gotoAndStop(-3); }, 1, false, {1}},
      {"current frame reruns scripts", [](MovieClip& c) { c.gotoAndStop(2); c.gotoAndStop(2); }, 2, false, {2, 2}},
      {"unknown label changes nothing", [](MovieClip& c) { c.gotoAndStop("nowhere"); }, 2, true, {}},
      {"nextFrame", [](MovieClip& c) { c.nextFrame(); }, 3, false, {3}},
      {"prevFrame", [](MovieClip& c) { c.prevFrame(); }, 1, false, {1}},
  };
  for (auto& tc : cases) {
    auto c = make("Labels");
    stage->tick();  // now on frame 2, playing
    ASSERT_EQ(c->currentFrame(), 2);
    std::vector<int> ran;
    // Attached after the tick, so the arrival on frame 2 is not recorded and the list holds only
    // what the goto caused.
    for (int f = 1; f <= 5; ++f) c->addFrameScript(f, [&ran, f] { ran.push_back(f); });
    tc.go(*c);
    EXPECT_EQ(c->currentFrame(), tc.frame) << tc.what;
    EXPECT_EQ(c->isPlaying(), tc.playing) << tc.what;
    EXPECT_EQ(ran, tc.scriptsRun) << tc.what;
  }
}

// currentLabel gives the nearest label at or before the frame, currentFrameLabel only one set on
// that very frame. With labels on 1 and 3, frame 2 answers "a" to the first and nothing to the
// second.
TEST_F(DisplayTimeline, LabelsOfTheCurrentFrame) {
  ClipBuilder("L", 4).label("a", 1).label("b", 3).add();
  auto c = make("L");
  c->gotoAndStop(2);
  EXPECT_EQ(c->currentLabel(), "a");
  EXPECT_EQ(c->currentFrameLabel(), "");
  c->gotoAndStop(4);
  EXPECT_EQ(c->currentLabel(), "b");
  c->gotoAndStop("b");
  EXPECT_EQ(c->currentFrameLabel(), "b");
}

// The tick reaches frame 2, then the listener jumps to 4, which runs 4's script inside the goto.
// The script step of the same tick must therefore skip both frame 2, already left, and frame 4,
// already done. On the second tick the clip is stopped on 4 and nothing is due.
TEST_F(DisplayTimeline, GotoInEnterFrameRunsScriptsOnceNotAgainInStepFour) {
  ClipBuilder("G", 5).add();
  auto c = make("G");
  std::vector<int> ran;
  for (int f = 1; f <= 5; ++f) c->addFrameScript(f, [&ran, f] { ran.push_back(f); });
  c->addEventListener(EventType::EnterFrame, [&](Event&) {
    if (c->currentFrame() == 2) c->gotoAndStop(4);
  });
  stage->tick();
  EXPECT_EQ(ran, (std::vector<int>{4})) << "frame 2's scripts were left before they ran; 4's ran once";
  stage->tick();
  EXPECT_EQ(ran, (std::vector<int>{4}));
}

TEST_F(DisplayTimeline, ArtGotoActionsByNumberAndLabel) {
  ClipBuilder("Loop", 6).label("again", 2).action(4, K::GotoAndPlay, "again").action(6, K::GotoAndStop, "", 1).add();
  auto c = make("Loop");
  std::vector<int> frames;
  for (int i = 0; i < 5; ++i) {
    stage->tick();
    frames.push_back(c->currentFrame());
  }
  // 2, 3, then 4 jumps to 2 at once, 3, 2...
  EXPECT_EQ(frames, (std::vector<int>{2, 3, 2, 3, 2}));
  // The next tick moves from 5 to 6, whose action sends the clip to frame 1 and stops it there
  // within that same tick.
  c->gotoAndPlay(5);
  stage->tick();
  EXPECT_EQ(c->currentFrame(), 1);
  EXPECT_FALSE(c->isPlaying());
}

TEST_F(DisplayTimeline, ChildrenKeepIdentityWhileHeldAndAreNewWhenTheyReturn) {
  ClipBuilder b("Keeper", 4);
  int a = b.rect("a", {0, 0, 10, 10});
  // One span covers frames 1 and 2, frame 3 is empty, and frame 4 starts a second span. Identity
  // holds within a span, not across the gap.
  b.on(1, 2, a).on(4, a).stopOn(4).add();
  auto c = make("Keeper");
  auto first = c->getChildByName("a");
  ASSERT_TRUE(first);
  first->setY(33);  // code moves it; the timeline's placement does not change on frame 2
  stage->tick();
  EXPECT_EQ(c->getChildByName("a"), first);
  EXPECT_EQ(first->y(), 33);
  stage->tick();
  EXPECT_FALSE(c->getChildByName("a"));
  EXPECT_FALSE(first->parent());
  stage->tick();
  auto again = c->getChildByName("a");
  ASSERT_TRUE(again);
  EXPECT_NE(again, first);
  // The new object starts from the timeline's placement, so the y of 33 set on the earlier object
  // is gone.
  EXPECT_EQ(again->y(), 0);
}

TEST_F(DisplayTimeline, TweenedPlacementIsAppliedOnEveryFrameItChanges) {
  ClipBuilder b("Tween", 3);
  int a = b.rect("a", {0, 0, 10, 10});
  // The six numbers are x, y, the two scales, rotation in degrees and alpha. All of them differ
  // from frame to frame, so each tick has to write a new placement to the same object.
  b.on(1, a, {0, 0, 1, 1, 0, 1})
      .on(2, a, {5, 10, 1.5, 1.5, 45, 0.5})
      .on(3, a, {10, 20, 2, 2, 90, 0})
      .stopOn(3)
      .add();
  auto c = make("Tween");
  auto o = c->getChildByName("a");
  stage->tick();
  EXPECT_DOUBLE_EQ(o->x(), 5);
  EXPECT_DOUBLE_EQ(o->y(), 10);
  EXPECT_DOUBLE_EQ(o->scaleX(), 1.5);
  EXPECT_DOUBLE_EQ(o->rotation(), 45);
  EXPECT_DOUBLE_EQ(o->alpha(), 0.5);
  o->setX(-1);  // overwritten: the next frame's placement differs
  stage->tick();
  EXPECT_DOUBLE_EQ(o->x(), 10);
  EXPECT_DOUBLE_EQ(o->alpha(), 0);
  EXPECT_EQ(c->getChildByName("a"), o);
}

// Before the tick the order is bottom, code, top. The new "middle" looks for the nearest timeline
// child below it, finds bottom at index 0 and goes in at 1, which pushes "code" up to 2. Children
// added by code therefore keep their place relative to the timeline child above them.
TEST_F(DisplayTimeline, NewTimelineChildGoesAboveItsNearestTimelineSiblingBelow) {
  ClipBuilder b("Depth", 2);
  int bottom = b.rect("bottom", {});
  int middle = b.rect("middle", {});
  int top = b.rect("top", {});
  b.on(1, bottom).on(1, top).on(2, bottom).on(2, middle).on(2, top).stopOn(2).add();
  auto c = make("Depth");
  auto code = std::make_shared<Shape>();
  code->setName("code");
  c->addChildAt(code, 1);  // between bottom and top
  stage->tick();
  std::vector<std::string> names;
  for (auto& ch : c->children()) names.push_back(ch->name());
  EXPECT_EQ(names, (std::vector<std::string>{"bottom", "middle", "code", "top"}));
}

TEST_F(DisplayTimeline, KeptChildrenFollowTheFramesOrder) {
  ClipBuilder b("Swap", 2);
  int p = b.rect("p", {});
  int q = b.rect("q", {});
  // Later placements on a frame lie higher, so frame 2 puts p over q. The reordering must move the
  // existing objects, which the comparison with p0 checks.
  b.on(1, p).on(1, q).on(2, q).on(2, p).stopOn(2).add();
  auto c = make("Swap");
  auto p0 = c->getChildByName("p");
  stage->tick();
  EXPECT_EQ(c->getChildAt(0)->name(), "q");
  EXPECT_EQ(c->getChildAt(1), p0);
}

// Removal by code lasts for the whole span on frames 1 and 2, even when the clip goes back to its
// start. Only passing through frame 3, where the timeline has no "a", ends the span and lets frame
// 4 create a new one.
TEST_F(DisplayTimeline, ChildRemovedByCodeStaysOutUntilItLeavesTheTimeline) {
  ClipBuilder b("Out", 4);
  int a = b.rect("a", {});
  b.on(1, 2, a).on(4, a).stopOn(4).add();
  auto c = make("Out");
  c->removeChild(c->getChildByName("a").get());
  c->gotoAndStop(2);
  EXPECT_FALSE(c->getChildByName("a"));
  c->gotoAndStop(1);
  EXPECT_FALSE(c->getChildByName("a")) << "still the same timeline span";
  c->gotoAndStop(3);
  c->gotoAndStop(4);
  EXPECT_TRUE(c->getChildByName("a"));
}

TEST_F(DisplayTimeline, ClipCreatedDuringATickWaitsForTheNextTick) {
  ClipBuilder("Two", 3).add();
  std::shared_ptr<MovieClip> late;
  auto host = make("Two");
  host->addEventListener(EventType::EnterFrame, [&](Event&) {
    // The listener runs on every tick; without this guard the second tick would replace the clip
    // with a new one on frame 1 and the last check would fail.
    if (!late) late = Library::instance().createClip("Two");
  });
  stage->tick();
  ASSERT_TRUE(late);
  EXPECT_EQ(late->currentFrame(), 1);
  stage->tick();
  EXPECT_EQ(late->currentFrame(), 2);
}

// Creation is depth first: Inner gets its dot, is constructed and runs its frame 1 sound before
// Outer's own hook is called. Both hooks log one child, the dot for Inner and Inner for Outer.
TEST_F(DisplayTimeline, CreationBuildsChildrenThenConstructedThenFirstFrameScripts) {
  Logged::sink = &log;
  Library::registerClass("Logged", [] { return std::make_shared<Logged>(); });
  MovieClip::setSoundHandler([&](const std::string& n, bool music) { log.push_back((music ? "music " : "sound ") + n); });
  ClipBuilder inner("Inner");
  int dot = inner.rect("dot", {});
  inner.on(1, dot).linkedTo("Logged").action(1, K::Sound, "inner").add();
  ClipBuilder outer("Outer");
  int in = outer.clip("inner", "Inner");
  outer.on(1, in).linkedTo("Logged").action(1, K::Music, "outer").add();
  auto o = make("Outer");
  EXPECT_TRUE(o->child<Logged>("inner"));
  EXPECT_EQ(log, (std::vector<std::string>{"constructed 1", "sound inner", "constructed 1", "music outer"}));
  Logged::sink = nullptr;
}

TEST_F(DisplayTimeline, SoundActionsWithoutAHandlerDoNothing) {
  ClipBuilder("Noisy", 2).action(2, K::Sound, "coin").add();
  auto n = make("Noisy");
  stage->tick();
  EXPECT_EQ(n->currentFrame(), 2);
}

TEST_F(DisplayTimeline, UnknownClipGivesNull) { EXPECT_FALSE(Library::instance().createClip("Nope")); }

// Building Mirror needs another Mirror, so creation must cut the nesting off at some depth. The
// limits of 1 and 200 show that nesting happens and ends, without tying the test to the exact
// depth.
TEST_F(DisplayTimeline, ClipThatHoldsItselfStopsBuilding) {
  ClipBuilder b("Mirror");
  int self = b.clip("self", "Mirror");
  b.on(1, self).add();
  auto m = make("Mirror");
  int depth = 0;
  for (auto c = m; c; c = c->child<MovieClip>("self")) ++depth;
  EXPECT_GT(depth, 1);
  EXPECT_LT(depth, 200);
}

// Sparkle reaches frame 3 on the second tick and detaches itself. A further tick checks that
// Holder, whose timeline still lists the clip on its only frame, does not create it again.
TEST_F(DisplayTimeline, ClipDetachingItselfFromItsOwnScriptIsSafe) {
  ClipBuilder("Sparkle", 3).action(3, K::Detach).add();
  ClipBuilder b("Holder", 1);
  int s = b.clip("sparkle", "Sparkle");
  b.on(1, s).add();
  auto holder = make("Holder");
  // A weak reference, since a strong one would keep the clip alive and hide whether detaching
  // releases it.
  std::weak_ptr<DisplayObject> sparkle = holder->getChildByName("sparkle");
  ASSERT_FALSE(sparkle.expired());
  stage->addChild(holder);
  stage->tick();
  stage->tick();
  EXPECT_EQ(holder->numChildren(), 0);
  EXPECT_TRUE(sparkle.expired()) << "nothing else held it";
  stage->tick();
  EXPECT_EQ(holder->numChildren(), 0) << "the timeline does not bring it back";
}

TEST_F(DisplayTimeline, ClipDroppingItsLastReferenceInItsScriptFinishesTheScript) {
  ClipBuilder("Doomed", 2).add();
  auto owner = std::make_shared<Sprite>();
  owner->addChild(make("Doomed"));
  // A raw pointer, so that the owner has the only lasting reference. It must not be used after the
  // tick, when the clip may be gone.
  auto* doomed = static_cast<MovieClip*>(owner->getChildAt(0).get());
  bool after = false;
  doomed->addFrameScript(2, [&] {
    owner->removeChildren();
    doomed->stop();  // the clip is still alive while its own script runs
    after = true;
  });
  stage->tick();
  EXPECT_TRUE(after);
  EXPECT_EQ(owner->numChildren(), 0);
}

// Kid is created when Parent reaches frame 2, and its Added event bubbles to Parent while that
// tick is still updating children. The goto made there must survive the rest of the tick.
TEST_F(DisplayTimeline, GotoFromAnAddedListenerDuringConstruction) {
  ClipBuilder k("Kid", 3);
  k.stopOn(1).add();
  ClipBuilder b("Parent", 2);
  int kid = b.clip("kid", "Kid");
  b.on(2, kid).stopOn(2).add();
  auto p = make("Parent");
  p->addEventListener(EventType::Added, [&](Event& e) {
    if (auto* mc = dynamic_cast<MovieClip*>(e.target)) mc->gotoAndStop(3);
  });
  stage->tick();
  auto kidObj = p->child<MovieClip>("kid");
  ASSERT_TRUE(kidObj);
  EXPECT_EQ(kidObj->currentFrame(), 3);
}

TEST_F(DisplayTimeline, DroppedTreeLeavesNoClips) {
  size_t before = MovieClip::liveClipCount();
  ClipBuilder leaf("Leaf", 2);
  leaf.add();
  ClipBuilder b("Tree", 3);
  int l1 = b.clip("l1", "Leaf");
  int l2 = b.clip("l2", "Leaf");
  b.on(1, 3, l1).on(2, 3, l2).add();
  {
    auto t = make("Tree");
    stage->addChild(t);
    // A strong pointer in the capture would make the clip own itself through its listener, and the
    // live count could never fall back.
    t->addEventListener(EventType::EnterFrame, [w = std::weak_ptr<MovieClip>(t)](Event&) {
      if (auto s = w.lock()) s->nextFrame();
    });
    stage->tick();
    stage->tick();
    // Three more than before: the tree and its two leaves. The listener's nextFrame has taken the
    // tree to its last frame, which still holds both.
    EXPECT_EQ(MovieClip::liveClipCount(), before + 3);
    stage->removeChild(t.get());
  }
  EXPECT_EQ(MovieClip::liveClipCount(), before);
  stage->tick();  // the registries hold no dangling entries
}

TEST_F(DisplayTimeline, FramesThatGoToThemselvesOrToEachOtherDoNotRecurseWithoutEnd) {
  // Frame 2 goes to itself; frames 3 and 4 go to each other.
  ClipBuilder("Loops", 4)
      .action(2, FrameAction::Kind::GotoAndStop, "", 2)
      .action(3, FrameAction::Kind::GotoAndStop, "", 4)
      .action(4, FrameAction::Kind::GotoAndStop, "", 3)
      .add();
  auto c = make("Loops");
  // Before the bound, each of these overflowed the stack.
  c->gotoAndStop(2);
  EXPECT_EQ(c->currentFrame(), 2);
  c->gotoAndStop(3);
  // Where the bouncing stops depends on how many jumps are allowed, so either frame of the pair is
  // accepted.
  EXPECT_TRUE(c->currentFrame() == 3 || c->currentFrame() == 4) << c->currentFrame();
  // The clip still works afterwards.
  c->gotoAndStop(1);
  EXPECT_EQ(c->currentFrame(), 1);
  stage->tick();
}

}  // namespace
}  // namespace rt::test
