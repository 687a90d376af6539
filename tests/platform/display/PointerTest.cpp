/*
 * Drives the stage with synthetic pointer moves, presses and releases, then checks which object is
 * hit, which events arrive and in what order. The fixture puts a 50 x 50 hitbox inside a button at
 * (100, 100), so stage points from 100 to 150 on both axes land on it. Watched objects append a
 * line to the shared log for each event they hear, and tests compare that log with the expected
 * sequence. Steps within a test build on each other, since the stage remembers what is under the
 * pointer and what was pressed.
 */
#include <gtest/gtest.h>

#include "Fixture.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/display/TextField.h"

namespace rt::test {
namespace {

const char* typeName(EventType t) {
  switch (t) {
    case EventType::MouseOver: return "over";
    case EventType::MouseOut: return "out";
    case EventType::MouseDown: return "down";
    case EventType::MouseUp: return "up";
    case EventType::Click: return "click";
    default: return "?";
  }
}

class DisplayPointer : public DisplayTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first: it creates the stage that the rest of this method fills.
    DisplayTest::SetUp();
    stage->setName("stage");
    button = std::make_shared<MovieClip>();
    button->setName("button");
    button->setX(100);
    button->setY(100);
    hitbox = named(Shape::rectangle({0, 0, 50, 50}), "hitbox");
    button->addChild(hitbox);
    stage->addChild(button);
  }
  void TearDown() override {
    // The fixture's own references go before the base tear-down counts live clips; a button still
    // held here would be counted as having outlived the test.
    button.reset();
    hitbox.reset();
    DisplayTest::TearDown();
  }
  template <class T>
  static std::shared_ptr<T> named(std::shared_ptr<T> o, const std::string& n) {
    o->setName(n);
    return o;
  }
  void watch(const std::shared_ptr<DisplayObject>& o) {
    for (EventType t : {EventType::MouseOver, EventType::MouseOut, EventType::MouseDown, EventType::MouseUp,
                        EventType::Click}) {
      // An entry reads "event target@currentTarget", so "over hitbox@button" means the hitbox was
      // hit and the button heard it while the event bubbled.
      o->addEventListener(t, [this, t](Event& e) {
        log.push_back(std::string(typeName(t)) + " " + e.target->name() + "@" + e.currentTarget->name());
      });
    }
  }
  std::shared_ptr<MovieClip> button;
  std::shared_ptr<Shape> hitbox;
};

TEST_F(DisplayPointer, OverDownUpClickOutBubbleThroughTheParents) {
  watch(hitbox);
  watch(button);
  stage->pointerMove(120, 120);
  stage->pointerDown(121, 121);
  stage->pointerUp(122, 122);
  stage->pointerMove(10, 10);
  // The target hears an event before its parent does, and the release is reported in full before
  // the click. The small moves between points stay on the hitbox, so they add no second over or
  // out.
  std::vector<std::string> want = {"over hitbox@hitbox", "over hitbox@button", "down hitbox@hitbox",
                                   "down hitbox@button", "up hitbox@hitbox",   "up hitbox@button",
                                   "click hitbox@hitbox", "click hitbox@button", "out hitbox@hitbox",
                                   "out hitbox@button"};
  EXPECT_EQ(log, want);
}

TEST_F(DisplayPointer, EventsCarryStageAndLocalCoordinates) {
  double lx = -1, ly = -1, sx = -1;
  button->setScaleX(2);
  hitbox->addEventListener(EventType::MouseDown, [&](Event& e) { lx = e.localX; ly = e.localY; sx = e.stageX; });
  stage->pointerDown(140, 130);
  EXPECT_DOUBLE_EQ(sx, 140);
  // Local values undo the button's placement and scale: (140 - 100) / 2 = 20 across, and 130 - 100
  // = 30 down, where no scale applies.
  EXPECT_DOUBLE_EQ(lx, 20);
  EXPECT_DOUBLE_EQ(ly, 30);
}

TEST_F(DisplayPointer, ClickGoesToTheDeepestObjectHoldingDownAndUp) {
  auto other = named(Shape::rectangle({60, 0, 20, 20}), "other");
  button->addChild(other);
  watch(button);
  watch(stage);
  stage->pointerDown(110, 110);  // on hitbox
  // Stage x 165 is 65 inside the button, within the 60..80 that "other" spans. Down and up thus
  // hit different children, and their nearest shared container, the button, gets the click.
  stage->pointerUp(165, 105);    // on other, inside the same button
  auto clicks = [&] {
    std::vector<std::string> c;
    // rfind with position 0 only matches at the start of the string, which makes it a prefix test.
    for (auto& l : log) if (l.rfind("click", 0) == 0) c.push_back(l);
    return c;
  };
  EXPECT_EQ(clicks(), (std::vector<std::string>{"click button@button", "click button@stage"}));
  log.clear();
  stage->pointerDown(300, 300);  // nothing but the stage
  stage->pointerUp(110, 110);
  // The press landed on the stage and the release on the hitbox, so the deepest object holding
  // both is the stage itself.
  EXPECT_EQ(clicks(), (std::vector<std::string>{"click stage@stage"}));
  log.clear();
  stage->pointerUp(110, 110);  // an up without a down
  EXPECT_TRUE(clicks().empty());
}

TEST_F(DisplayPointer, TargetingRules) {
  // Above the button: a sprite with a child rectangle covering x 100..125.
  auto cover = named(std::make_shared<Sprite>(), "cover");
  auto coverRect = named(Shape::rectangle({100, 100, 25, 50}), "coverRect");
  cover->addChild(coverRect);
  stage->addChild(cover);
  // Turns the hit into a name, with "none" for the null that hitTarget gives over empty stage.
  auto target = [&](double x, double y) {
    DisplayObject* t = stage->hitTarget(x, y);
    return t ? t->name() : std::string("none");
  };
  EXPECT_EQ(target(110, 110), "coverRect");
  // x 140 is past the cover's right edge at 125 but still within the hitbox, which ends at 150.
  EXPECT_EQ(target(140, 110), "hitbox");
  EXPECT_EQ(target(300, 300), "none");

  cover->setMouseEnabled(false);  // the container is no target, its children still are
  EXPECT_EQ(target(110, 110), "coverRect");
  cover->setMouseEnabled(true);
  coverRect->setMouseEnabled(false);  // the pointer goes through to what lies below
  EXPECT_EQ(target(110, 110), "hitbox");
  coverRect->setMouseEnabled(true);

  cover->setMouseChildren(false);  // the container takes hits on its content
  EXPECT_EQ(target(110, 110), "cover");
  cover->setMouseEnabled(false);  // ... and without mouseEnabled nothing under it is a target
  EXPECT_EQ(target(110, 110), "hitbox");
  cover->setMouseEnabled(true);
  cover->setMouseChildren(true);

  cover->setVisible(false);  // invisible subtrees are skipped
  EXPECT_EQ(target(110, 110), "hitbox");
  cover->setVisible(true);
  coverRect->setAlpha(0);  // transparent but visible still takes the pointer
  EXPECT_EQ(target(110, 110), "coverRect");

  // With its children closed to the pointer, the button itself becomes the target for a hit on its
  // hitbox.
  button->setMouseChildren(false);
  EXPECT_EQ(target(140, 110), "button");
}

TEST_F(DisplayPointer, TextFieldTakesThePointerInsideItsBox) {
  auto tf = named(std::make_shared<TextField>(), "label");
  tf->setBox({5, 5, 30, 10});
  tf->setX(200);
  stage->addChild(tf);
  // The box offset adds to the field's position: it spans x 205..235 and y 5..15, so (210, 10) is
  // inside and (210, 20) is below. No text is set, so the box alone decides.
  EXPECT_EQ(stage->hitTarget(210, 10), tf.get());
  EXPECT_EQ(stage->hitTarget(210, 20), nullptr);
  tf->setMouseEnabled(false);
  EXPECT_EQ(stage->hitTarget(210, 10), nullptr);
}

TEST_F(DisplayPointer, TransparentPartsOfDrawingsAndBitmapsMissThePointer) {
  // A 4 x 4 drawing on a 2x page whose top-left quarter is transparent, shown 10 times larger.
  auto page = std::make_shared<BitmapData>(4, 4, true, 0xFF3366CC, 2);
  page->fillRect({0, 0, 2, 2}, 0x00000000);
  DrawingDef d;
  d.id = "test.svg#corner";
  d.page = std::make_shared<AtlasPage>(page);
  d.region = {0, 0, 8, 8};
  d.width = d.height = 4;
  int di = Library::instance().addDrawing(d);
  auto back = named(Shape::rectangle({0, 0, 40, 40}), "back");
  auto shape = named(std::make_shared<Shape>(Library::instance().drawing(di)), "shape");
  shape->setScaleX(10);
  shape->setScaleY(10);
  stage->addChild(back);
  stage->addChild(shape);
  // Scaled by 10, the drawing covers 0..40 and its transparent quarter 0..20. The opaque rectangle
  // behind has the same extent, so a miss on the drawing shows up as "back".
  EXPECT_EQ(stage->hitTarget(5, 5)->name(), "back");
  EXPECT_EQ(stage->hitTarget(30, 5)->name(), "shape");
  EXPECT_EQ(stage->hitTarget(35, 35)->name(), "shape");
  EXPECT_TRUE(shape->hitTestPoint(5, 5, false)) << "bounds test";
  EXPECT_FALSE(shape->hitTestPoint(5, 5, true)) << "shape test";

  auto bmpData = std::make_shared<BitmapData>(10, 10, true, 0x00000000);
  bmpData->fillRect({5, 0, 5, 10}, 0xFF00FF00);
  auto bmp = named(std::make_shared<Bitmap>(bmpData), "bitmap");
  bmp->setX(300);
  stage->addChild(bmp);
  // The bitmap's left five columns are transparent: x 302 falls in column 2 and misses, x 307 in
  // column 7 and hits.
  EXPECT_EQ(stage->hitTarget(302, 5), nullptr);
  EXPECT_EQ(stage->hitTarget(307, 5), bmp.get());
}

TEST_F(DisplayPointer, HandCursorOverButtonMode) {
  stage->pointerMove(120, 120);
  EXPECT_FALSE(stage->wantsHandCursor());
  button->setButtonMode(true);
  // No pointer move comes between the setter and this check, so the answer must follow the
  // button's current flags. The object under the pointer is the hitbox; the mode is found on its
  // parent.
  EXPECT_TRUE(stage->wantsHandCursor());
  button->setUseHandCursor(false);
  EXPECT_FALSE(stage->wantsHandCursor());
  button->setUseHandCursor(true);
  stage->pointerMove(10, 10);
  EXPECT_FALSE(stage->wantsHandCursor());
}

TEST_F(DisplayPointer, ListenerRemovingTheButtonDuringDownIsSafe) {
  // Both the stage's and the fixture's references to the button go while its child's event is
  // still being delivered.
  hitbox->addEventListener(EventType::MouseDown, [&](Event&) { stage->removeChild(button.get()); button.reset(); });
  int stageDowns = 0;
  stage->addEventListener(EventType::MouseDown, [&](Event&) { ++stageDowns; });
  stage->pointerDown(110, 110);
  EXPECT_EQ(stageDowns, 1) << "the path was fixed before the listeners ran";
  // The pressed object has left the stage by now. Release and move carry no expectation beyond
  // running through with that stale state.
  stage->pointerUp(110, 110);
  stage->pointerMove(111, 111);
}

TEST_F(DisplayPointer, ButtonModeClipsWithUnderscoreLabelsSwitchTheirOwnLooks) {
  ClipBuilder b("Looks", 3);
  int area = b.rect("area", {0, 0, 20, 20});
  // Stopping on frame 1 keeps the clip from playing on, so the later frame changes come from the
  // pointer alone.
  b.on(1, 3, area).label("_up", 1).label("_over", 2).label("_down", 3).stopOn(1).add();
  auto looks = make("Looks");
  looks->setX(300);
  looks->setButtonMode(true);
  stage->addChild(looks);
  struct Step { const char* what; std::function<void()> act; int frame; };
  // Order matters, as each step starts from the state the previous one left. Leaving while pressed
  // shows _up, coming back shows _down again, and a release over the clip ends on _over rather
  // than _up.
  const std::vector<Step> steps = {
      {"over", [&] { stage->pointerMove(310, 10); }, 2},
      {"down", [&] { stage->pointerDown(310, 10); }, 3},
      {"out while pressed", [&] { stage->pointerMove(400, 10); }, 1},
      {"back while pressed", [&] { stage->pointerMove(311, 11); }, 3},
      {"up", [&] { stage->pointerUp(311, 11); }, 2},
      {"out", [&] { stage->pointerMove(400, 10); }, 1},
  };
  for (auto& s : steps) {
    s.act();
    EXPECT_EQ(looks->currentFrame(), s.frame) << s.what;
  }
  looks->setButtonMode(false);
  stage->pointerMove(310, 10);
  EXPECT_EQ(looks->currentFrame(), 1) << "only in buttonMode";

  // The game's own buttons name their looks without the underscore and switch them themselves.
  ClipBuilder g("GameLooks", 3);
  int garea = g.rect("area", {0, 0, 20, 20});
  g.on(1, 3, garea).label("out", 1).label("over", 2).label("down", 3).stopOn(1).add();
  auto game = make("GameLooks");
  game->setButtonMode(true);
  game->setY(200);
  stage->addChild(game);
  stage->pointerMove(10, 210);
  stage->pointerDown(10, 210);
  EXPECT_EQ(game->currentFrame(), 1);
}

}  // namespace
}  // namespace rt::test
