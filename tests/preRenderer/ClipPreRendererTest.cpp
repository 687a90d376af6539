#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HandMadeClips.h"
#include "support/TestPaths.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"
#include "platform/services/Timer.h"
#include "preRenderer/ClipPreRenderer.h"
#include "support/FreshGame.h"
#include "support/TestArt.h"

namespace {

using fxtest::Child;

// All four are opaque ARGB, so a pixel of 0 can stand for "nothing there" in the checks below.
constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, YELLOW = 0xFFFFFF00;

// Each test brings its own hand-made art into an empty library, and has a pre-renderer of its own.
class PreRender : public testgame::FreshGame {
 protected:
  void SetUp() override {
    FreshGame::SetUp();
    testart::clearLibrary();
  }
  void TearDown() override {
    preRenderer_.reset();  // its frames hold clips of the art
    FreshGame::TearDown();
    testart::clearLibrary();
  }
  ClipPreRenderer& pre() { return *preRenderer_; }
  // A new pre-renderer in place of the test's one (a new game's): nothing started, no results.
  void freshPreRenderer() {
    preRenderer_.reset();
    preRenderer_ = std::make_unique<ClipPreRenderer>();
  }
  std::unique_ptr<ClipPreRenderer> preRenderer_ = std::make_unique<ClipPreRenderer>();

  // Frame k of clip "states" holds a timeline of 1, 2 and 1 frames: red; green, blue; yellow.
  // Clips keep pointers into the library's drawings, so all art is added before any clip is made.
  static void addThreeStates() {
    fxtest::addAnim("a1", {RED});
    fxtest::addAnim("a2", {GREEN, BLUE});
    fxtest::addAnim("a3", {YELLOW});
    fxtest::addStateClip("states", {{{"a1"}}, {{"a2"}}, {{"a3"}}});
  }
  std::shared_ptr<rt::MovieClip> threeStates() {
    if (!rt::Library::instance().clip("states")) addThreeStates();
    return rt::Library::instance().createClip("states");
  }
  static std::shared_ptr<ClipDescriptor> automatic(std::shared_ptr<rt::MovieClip> clip, std::string id = "fx",
                                                   std::string prefix = "particle") {
    auto d = std::make_shared<ClipDescriptor>();
    d->originalClip = std::move(clip);
    d->clipID = std::move(id);
    d->autoCreateStateLabels = true;
    d->stateLabelPrefix = std::move(prefix);
    d->useSmoothing = false;
    return d;
  }
  // Cycles until the work is done (guarded, so a cursor that never finishes fails instead of hanging).
  int cyclesToFinish() {
    int n = 0;
    while (!pre().preRenderDone && n < 10000) {
      pre().onePreRenderCycle();
      ++n;
    }
    return n;
  }
  static int converted(const ClipDescriptor& d) {
    int n = 0;
    if (d.preRenderedFrames)
      for (auto& [label, frames] : *d.preRenderedFrames) n += int(frames.frames.size());
    return n;
  }
  static uint32_t colourOf(const std::shared_ptr<OnePreRenderedFrame>& f) {
    return f && f->frameData ? f->frameData->getPixel32(1, 1) : 0;
  }
  std::shared_ptr<OnePreRenderedFrame> lookup(const std::string& state, int frame, const std::string& id = "fx") {
    return pre().getPreRenderedFrame(id, state, frame);
  }
};

TEST_F(PreRender, ThreeStatesOfOneTwoAndOneFramesTakeNineCycles) {
  auto d = automatic(threeStates());
  pre().startPreRenderer({d});
  // Frames converted after each cycle: closing a state, the descriptor and the work convert nothing.
  const int expected[] = {1, 1, 2, 3, 3, 4, 4, 4};
  for (int i = 0; i < 8; ++i) {
    pre().onePreRenderCycle();
    EXPECT_EQ(converted(*d), expected[i]) << "after cycle " << i + 1;
    EXPECT_FALSE(pre().preRenderDone) << "after cycle " << i + 1;
  }
  pre().onePreRenderCycle();
  EXPECT_TRUE(pre().preRenderDone);

  struct { const char* state; std::vector<uint32_t> colours; } states[] = {
      {"particle1", {RED}}, {"particle2", {GREEN, BLUE}}, {"particle3", {YELLOW}}};
  for (auto& s : states) {
    for (size_t k = 0; k < s.colours.size(); ++k) {
      auto f = lookup(s.state, int(k) + 1);
      ASSERT_TRUE(f) << s.state << " frame " << k + 1;
      EXPECT_EQ(colourOf(f), s.colours[k]) << s.state << " frame " << k + 1;
      EXPECT_EQ(f->totalFramesInAnim, int(s.colours.size())) << s.state;
    }
  }
  EXPECT_FALSE(lookup("particle4", 1));
  ASSERT_EQ(d->preRenderedFrames->size(), 3u);
}

TEST_F(PreRender, CycleCountsOfDescriptorLists) {
  auto& lib = rt::Library::instance();
  addThreeStates();
  fxtest::addAnim("one", {RED});
  fxtest::addStateClip("twoStates", {{{"one"}}, {{"one"}}});
  fxtest::addStateClip("withEmptyFrame", {{{"one"}}, {}, {{"one"}}});
  auto three = threeStates();
  auto two = lib.createClip("twoStates");
  auto gap = lib.createClip("withEmptyFrame");
  struct Case {
    const char* name;
    std::function<std::vector<std::shared_ptr<ClipDescriptor>>()> list;
    int cycles;
  } cases[] = {
      {"no descriptors", [] { return std::vector<std::shared_ptr<ClipDescriptor>>{}; }, 1},
      {"three states", [&] { return std::vector{automatic(three)}; }, 9},
      {"two descriptors", [&] { return std::vector{automatic(three, "a"), automatic(two, "b")}; }, 8 + 5 + 1},
      // A frame without a child is a state with nothing to convert.
      {"a frame with no child", [&] { return std::vector{automatic(gap)}; }, 2 + 1 + 2 + 2},
  };
  for (auto& c : cases) {
    freshPreRenderer();
    pre().startPreRenderer(c.list());
    EXPECT_EQ(cyclesToFinish(), c.cycles) << c.name;
  }
  EXPECT_TRUE(pre().getPreRenderedFrame("fx", "particle3", 1));
  EXPECT_FALSE(pre().getPreRenderedFrame("fx", "particle2", 1));
}

TEST_F(PreRender, TimerDoesOneCyclePerFiringAndFiresOnceMoreToStop) {
  auto d = automatic(threeStates());
  auto stage = std::make_shared<rt::Stage>();
  pre().startPreRenderer({d});
  EXPECT_TRUE(pre().timerRunning());
  rt::Clock::advance(4);
  rt::Timer::fireDue();
  EXPECT_EQ(converted(*d), 0) << "fired before its 5 ms";

  int firings = 0;
  while (pre().timerRunning() && firings < 100) {
    rt::Clock::advance(ClipPreRenderer::TIMERDELAY);
    rt::Timer::fireDue();
    rt::Timer::fireDue();  // a timer restarted by its own handler waits for the next round
    ++firings;
    // Ticks run between firings; the timelines being converted play by themselves.
    stage->tick();
    EXPECT_EQ(pre().preRenderDone, firings >= 9) << firings;
    // The child just converted is left stopped on its frame, not playing on.
    auto anim = std::dynamic_pointer_cast<rt::MovieClip>(d->originalClip->getChildAt(0));
    ASSERT_TRUE(anim);
    EXPECT_FALSE(anim->isPlaying()) << firings;
    if (firings == 1) {
      EXPECT_EQ(converted(*d), 1);
    }
    if (firings == 4) {
      EXPECT_EQ(converted(*d), 3);
    }
  }
  EXPECT_EQ(firings, 10);
  EXPECT_EQ(rt::Timer::pendingCount(), 0u);
  EXPECT_EQ(colourOf(lookup("particle2", 1)), GREEN);
  EXPECT_EQ(colourOf(lookup("particle2", 2)), BLUE);
}

TEST_F(PreRender, LookupsBeforeDuringAndAfterTheWork) {
  auto d = automatic(threeStates());
  EXPECT_FALSE(lookup("particle1", 1)) << "nothing started";
  pre().startPreRenderer({d});
  EXPECT_FALSE(lookup("particle1", 1)) << "nothing converted yet";

  pre().onePreRenderCycle();
  EXPECT_EQ(colourOf(lookup("particle1", 1)), RED);
  EXPECT_FALSE(lookup("particle2", 1)) << "state not reached yet";

  pre().onePreRenderCycle();
  pre().onePreRenderCycle();
  // Half of particle2 is done: its lookups see the one frame there is.
  auto first = lookup("particle2", 2);
  ASSERT_TRUE(first);
  EXPECT_EQ(colourOf(first), GREEN);
  EXPECT_EQ(first->totalFramesInAnim, 1);

  cyclesToFinish();
  EXPECT_EQ(colourOf(lookup("particle2", 2)), BLUE);
  // The count is written by each lookup, on the frame it returns.
  EXPECT_EQ(first->totalFramesInAnim, 1);
  EXPECT_EQ(lookup("particle2", 1), first);
  EXPECT_EQ(first->totalFramesInAnim, 2);
}

TEST_F(PreRender, FrameNumbersAndUnknownNames) {
  pre().startPreRenderer({automatic(threeStates())});
  cyclesToFinish();
  struct {
    const char* clipID;
    const char* state;
    int frame;
    uint32_t colour;  // 0: nothing
    int total;
  } cases[] = {
      {"fx", "particle2", 1, GREEN, 2}, {"fx", "particle2", 2, BLUE, 2},  {"fx", "particle2", 5, BLUE, 2},
      {"fx", "particle1", 3, RED, 1},   {"fx", "particle2", 0, 0, 0},     {"fx", "particle2", -3, 0, 0},
      {"fx", "particle9", 1, 0, 0},     {"other", "particle1", 1, 0, 0},  {"fx", "", 1, 0, 0},
  };
  for (auto& c : cases) {
    auto f = lookup(c.state, c.frame, c.clipID);
    SCOPED_TRACE(std::string(c.clipID) + " " + c.state + " " + std::to_string(c.frame));
    if (!c.colour) {
      EXPECT_FALSE(f);
      continue;
    }
    ASSERT_TRUE(f);
    EXPECT_EQ(colourOf(f), c.colour);
    EXPECT_EQ(f->totalFramesInAnim, c.total);
  }
  EXPECT_EQ(lookup("particle2", 5), lookup("particle2", 2)) << "the last frame itself, not a copy";
}

TEST_F(PreRender, ClipmaskGivesBitmapsOfTheMasksSizeAtItsPosition) {
  struct {
    rt::Rect art, mask;
    double childX, childY;
    int width, height;
    double xOff, yOff;
    int inkX, inkY;      // a bitmap pixel the art covers
    int clearX, clearY;  // one it does not
  } cases[] = {
      {{0, 0, 20, 20}, {3, 4, 6, 5}, 10, 20, 6, 5, 13, 24, 5, 4, -1, -1},
      // The art ends inside the mask: bitmap pixel (x, y) shows clip point (3 + x, 3 + y).
      {{0, 0, 5, 5}, {3, 3, 6, 6}, 0, 0, 6, 6, 3, 3, 1, 1, 2, 2},
      // Fractions of the size are dropped.
      {{0, 0, 20, 20}, {3.5, 4.5, 6.7, 5.9}, -2, 7, 6, 5, 1.5, 11.5, 5, 4, -1, -1},
  };
  int n = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(n);
    const std::string name = "masked" + std::to_string(++n);
    freshPreRenderer();  // the last case's clips go before more art is added
    fxtest::addAnim(name, {RED}, c.art, c.mask);
    fxtest::addStateClip(name + "States", {{Child{name, "bit", c.childX, c.childY}}});
    pre().startPreRenderer({automatic(rt::Library::instance().createClip(name + "States"))});
    cyclesToFinish();
    auto f = lookup("particle1", 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->frameData->width(), c.width);
    EXPECT_EQ(f->frameData->height(), c.height);
    EXPECT_DOUBLE_EQ(f->xOff, c.xOff);
    EXPECT_DOUBLE_EQ(f->yOff, c.yOff);
    EXPECT_EQ(f->frameData->getPixel32(0, 0), RED);
    EXPECT_EQ(f->frameData->getPixel32(c.inkX, c.inkY), RED);
    if (c.clearX >= 0) {
      EXPECT_EQ(f->frameData->getPixel32(c.clearX, c.clearY), 0u);
      EXPECT_EQ(f->frameData->getPixel32(c.width - 1, c.height - 1), 0u);
    }
  }
}

TEST_F(PreRender, WithoutAMaskTheChildsOwnBoundsAreTheBitmap) {
  fxtest::addAnim("offset", {BLUE}, {-4, -6, 8, 12});
  fxtest::addStateClip("offsetStates", {{Child{"offset", "bit", 30, 40}}});
  pre().startPreRenderer({automatic(rt::Library::instance().createClip("offsetStates"))});
  cyclesToFinish();
  auto f = lookup("particle1", 1);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->frameData->width(), 8);
  EXPECT_EQ(f->frameData->height(), 12);
  EXPECT_DOUBLE_EQ(f->xOff, 26);  // the child's own left plus its place in the state clip
  EXPECT_DOUBLE_EQ(f->yOff, 34);
  EXPECT_TRUE(f->frameData->transparent());
  for (auto [x, y] : {std::pair{0, 0}, {7, 0}, {0, 11}, {7, 11}, {4, 6}})
    EXPECT_EQ(f->frameData->getPixel32(x, y), BLUE) << x << "," << y;
}

TEST_F(PreRender, NamedStatesAndTheAnimatedChild) {
  fxtest::addAnim("back", {RED});
  fxtest::addAnim("idleAnim", {GREEN, BLUE});
  fxtest::addAnim("swimAnim", {YELLOW});
  // Frame 1 "idle", frame 3 "swim"; each holds a backdrop under the child named "anim".
  fxtest::addStateClip("fish", {{{"back", "backdrop"}, {"idleAnim", "anim"}}, {{"back", "backdrop"}},
                                {{"back", "backdrop"}, {"swimAnim", "anim"}}},
                       {{"idle", 1}, {"swim", 3}});
  struct {
    const char* animName;
    std::vector<std::string> labels;
    std::vector<uint32_t> idle, swim;
    int cycles;
  } cases[] = {
      {"anim", {"swim", "idle"}, {GREEN, BLUE}, {YELLOW}, 2 + 3 + 2},
      {"", {"swim", "idle"}, {RED}, {RED}, 2 + 2 + 2},
      {"nosuchchild", {"swim", "idle"}, {RED}, {RED}, 2 + 2 + 2},
      // A label the clip lacks converts nothing rather than filing the current frame under it.
      {"anim", {"swim", "nosuchlabel", "idle"}, {GREEN, BLUE}, {YELLOW}, 2 + 1 + 3 + 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.animName);
    freshPreRenderer();
    auto d = std::make_shared<ClipDescriptor>();
    d->originalClip = rt::Library::instance().createClip("fish");
    d->clipID = "fish";
    d->stateLabels = c.labels;
    d->animInstanceName = c.animName;
    pre().startPreRenderer({d});
    EXPECT_EQ(cyclesToFinish(), c.cycles);
    for (auto& [state, colours] : {std::pair{"idle", c.idle}, std::pair{"swim", c.swim}}) {
      ASSERT_TRUE(lookup(state, 1, "fish")) << state;
      EXPECT_EQ(lookup(state, 1, "fish")->totalFramesInAnim, int(colours.size())) << state;
      for (size_t k = 0; k < colours.size(); ++k)
        EXPECT_EQ(colourOf(lookup(state, int(k) + 1, "fish")), colours[k]) << state << " " << k + 1;
    }
    EXPECT_FALSE(lookup("nosuchlabel", 1, "fish"));
  }
}

TEST_F(PreRender, AStateWhoseChildIsADrawingHasOneFrame) {
  rt::ClipDef c;
  c.name = "drawnStates";
  c.frames.resize(2);
  for (int k = 0; k < 2; ++k) {
    auto inst = fxtest::instance(k, rt::InstanceKind::Drawing, "");
    inst.drawing = fxtest::solidDrawing("drawn#" + std::to_string(k), k ? BLUE : GREEN, {-2, -2, 5, 3});
    c.instances.push_back(inst);
    c.frames[size_t(k)].placements.push_back(fxtest::at(k, 7, 8));
  }
  rt::Library::instance().addClip(c);
  pre().startPreRenderer({automatic(rt::Library::instance().createClip("drawnStates"))});
  EXPECT_EQ(cyclesToFinish(), 2 + 2 + 2);
  auto f = lookup("particle2", 3);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->totalFramesInAnim, 1);
  EXPECT_EQ(colourOf(f), BLUE);
  EXPECT_EQ(f->frameData->width(), 5);
  EXPECT_EQ(f->frameData->height(), 3);
  EXPECT_DOUBLE_EQ(f->xOff, 5);
  EXPECT_DOUBLE_EQ(f->yOff, 6);
  EXPECT_EQ(colourOf(lookup("particle1", 1)), GREEN);
}

TEST_F(PreRender, StateClipIsMovedOnlyWhenNotAlreadyThere) {
  auto clip = threeStates();
  int entries[4] = {0, 0, 0, 0};
  for (int f = 1; f <= 3; ++f) clip->addFrameScript(f, [&entries, f] { ++entries[f]; });
  pre().startPreRenderer({automatic(clip)});
  cyclesToFinish();
  EXPECT_EQ(entries[1], 0) << "already on frame 1";
  EXPECT_EQ(entries[2], 1) << "three cycles in state 2, one move";
  EXPECT_EQ(entries[3], 1);
  EXPECT_EQ(clip->currentFrame(), 3);
  EXPECT_FALSE(clip->isPlaying());
}

TEST_F(PreRender, StartAfterDoneDoesNothing) {
  addThreeStates();
  fxtest::addAnim("lone", {RED});
  fxtest::addStateClip("other", {{{"lone"}}});
  auto d = automatic(threeStates());
  pre().startPreRenderer({d});
  for (int i = 0; i < 100 && pre().timerRunning(); ++i) {
    rt::Clock::advance(ClipPreRenderer::TIMERDELAY);
    rt::Timer::fireDue();
  }
  ASSERT_TRUE(pre().preRenderDone);
  ASSERT_FALSE(pre().timerRunning());
  auto kept = lookup("particle2", 2);
  ASSERT_TRUE(kept);

  auto other = rt::Library::instance().createClip("other");
  pre().startPreRenderer({automatic(other, "other")});
  pre().startParticles(other);
  EXPECT_TRUE(pre().preRenderDone);
  EXPECT_FALSE(pre().timerRunning());
  ASSERT_EQ(pre().originalClipDescriptors.size(), 1u);
  EXPECT_EQ(pre().originalClipDescriptors[0], d);
  EXPECT_EQ(lookup("particle2", 2), kept);
  EXPECT_FALSE(lookup("particle1", 1, "other"));
  EXPECT_FALSE(lookup("particle1", 1, "particles"));
}

TEST_F(PreRender, StartingAgainWhileWorkingBeginsAfresh) {
  auto d = automatic(threeStates());
  pre().startPreRenderer({d});
  for (int i = 0; i < 4; ++i) pre().onePreRenderCycle();
  ASSERT_TRUE(lookup("particle2", 2));

  pre().startPreRenderer({d});
  EXPECT_FALSE(lookup("particle1", 1)) << "earlier results are forgotten";
  EXPECT_EQ(pre().currentDescriptor, 0);
  EXPECT_EQ(pre().currentState, 0);
  EXPECT_EQ(pre().currentStateFrame, 1);
  EXPECT_EQ(cyclesToFinish(), 9);
  // The same descriptor handed in again holds each frame once.
  EXPECT_EQ(lookup("particle1", 1)->totalFramesInAnim, 1);
  EXPECT_EQ(lookup("particle2", 1)->totalFramesInAnim, 2);
  EXPECT_EQ(converted(*d), 4);
}

// A pre-renderer's timer goes with it: a new one in place of one mid-work finds nothing firing
// for work that is gone, and its own start runs on its own timer.
TEST_F(PreRender, ReplacedMidWorkItsTimerStopsAndTheNewOnesStartRuns) {
  auto d = automatic(threeStates());
  pre().startPreRenderer({d});
  for (int i = 0; i < 2; ++i) {
    rt::Clock::advance(ClipPreRenderer::TIMERDELAY);
    rt::Timer::fireDue();
  }
  ASSERT_TRUE(lookup("particle1", 1));

  freshPreRenderer();
  EXPECT_FALSE(pre().timerRunning());
  EXPECT_EQ(rt::Timer::pendingCount(), 0u);
  rt::Clock::advance(ClipPreRenderer::TIMERDELAY);
  rt::Timer::fireDue();
  EXPECT_FALSE(lookup("particle1", 1)) << "nothing converted after the reset";

  pre().startPreRenderer({d});
  EXPECT_TRUE(pre().timerRunning());
  int firings = 0;
  for (; pre().timerRunning() && firings < 100; ++firings) {
    rt::Clock::advance(ClipPreRenderer::TIMERDELAY);
    rt::Timer::fireDue();
  }
  EXPECT_EQ(firings, 10) << "nine cycles, and one more firing that stops";
  EXPECT_TRUE(pre().preRenderDone);
  EXPECT_EQ(colourOf(lookup("particle2", 2)), BLUE);
  EXPECT_EQ(converted(*d), 4);
}

TEST_F(PreRender, StartParticlesConvertsTheParticleArtOnce) {
  pre().startParticles(nullptr);
  EXPECT_FALSE(pre().timerRunning()) << "no art, no work";

  pre().startParticles(threeStates());
  ASSERT_EQ(pre().originalClipDescriptors.size(), 1u);
  EXPECT_FALSE(pre().originalClipDescriptors[0]->useSmoothing);
  EXPECT_TRUE(pre().timerRunning());
  EXPECT_EQ(cyclesToFinish(), 9);
  EXPECT_EQ(colourOf(lookup("particle1", 1, "particles")), RED);
  EXPECT_EQ(colourOf(lookup("particle2", 2, "particles")), BLUE);
  EXPECT_EQ(colourOf(lookup("particle3", 1, "particles")), YELLOW);
}

class PreRenderParticleArt : public testgame::FreshGame {
 protected:
  ClipPreRenderer& pre() { return *pre_; }
  std::unique_ptr<ClipPreRenderer> pre_ = std::make_unique<ClipPreRenderer>();
};

// The game's own particle art, from the compiled library, through the whole timed work.
TEST_F(PreRenderParticleArt, WholeWorkOnTheTimer) {
  std::string error;
  ASSERT_TRUE(testart::useBuiltArt(&error)) << error;
  auto art = rt::Library::instance().createClip("ParticleArt");
  ASSERT_TRUE(art);
  const int states = art->totalFrames();
  EXPECT_GE(states, 28);

  pre().startParticles(art);
  int firings = 0, cycles = 0;
  double workMs = 0, slowestMs = 0;
  while (pre().timerRunning() && firings < 1000) {
    rt::Clock::advance(ClipPreRenderer::TIMERDELAY);
    const bool wasDone = pre().preRenderDone;
    auto t0 = std::chrono::steady_clock::now();
    rt::Timer::fireDue();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    workMs += ms;
    slowestMs = std::max(slowestMs, ms);
    ++firings;
    if (!wasDone) ++cycles;
  }
  // Every state of the art holds a one-frame child: two cycles each, then two to close.
  EXPECT_EQ(cycles, 2 * states + 2);
  EXPECT_EQ(firings, cycles + 1);
  for (int s = 1; s <= states; ++s) {
    auto f = pre().getPreRenderedFrame("particles", "particle" + std::to_string(s), 1);
    ASSERT_TRUE(f) << s;
    ASSERT_GT(f->frameData->width(), 0) << s;
    ASSERT_GT(f->frameData->height(), 0) << s;
    EXPECT_EQ(f->totalFramesInAnim, 1) << s;
    int ink = 0;
    for (int y = 0; y < f->frameData->height(); ++y)
      for (int x = 0; x < f->frameData->width(); ++x) ink += (f->frameData->getPixel32(x, y) >> 24) > 128;
    EXPECT_GT(ink, 0) << "particle" << s << " came out empty";
  }
  const double timedMs = firings * ClipPreRenderer::TIMERDELAY + workMs;
  // A host that fires timers only between its 30 ticks a second gives one firing per tick.
  const double perTickMs = firings * (1000.0 / 30);
  std::printf("particle art: %d states, %d cycles, %d firings; work %.1f ms (slowest firing %.2f ms); "
              "%.0f ms at 5 ms a firing, %.0f ms at one firing per 30 Hz tick\n",
              states, cycles, firings, workMs, slowestMs, timedMs, perTickMs);
  // The converted frames hold clips of the art; they go before the library is emptied.
  pre_.reset();
  testgame::GameHarness::resetEverything();
  art.reset();
  testart::clearLibrary();
}

}  // namespace
