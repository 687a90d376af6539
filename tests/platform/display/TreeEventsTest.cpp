/*
 * Checks the display tree through its visible effects: which events arrive where, who is whose
 * parent, and what geometry and ordering come out. Tests build small trees of named sprites and
 * compare either direct queries or the order of entries in the fixture's log. Adding or removing a
 * child sends events at once, whereas EnterFrame needs a tick of the stage. Several tests change
 * the listeners or destroy objects in the middle of a dispatch, because these are the cases where
 * the order of steps matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Fixture.h"
#include "platform/display/Shape.h"

namespace rt::test {
namespace {

class DisplayTree : public DisplayTest {
 protected:
  // Logs "<type> <target>@<currentTarget>" for the event types of interest on o.
  void watch(const std::shared_ptr<DisplayObject>& o, std::initializer_list<EventType> types) {
    for (EventType t : types) {
      o->addEventListener(t, [this, t](Event& e) {
        // Indexed by the enum's value, so these five must be the first event types, in this order.
        // Watching a type with a higher value would read past the array.
        static const char* names[] = {"enter", "added", "addedToStage", "removed", "removedFromStage"};
        log.push_back(std::string(names[int(t)]) + " " + e.target->name() + "@" + e.currentTarget->name());
      });
    }
  }
  static std::shared_ptr<Sprite> sprite(const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->setName(name);
    return s;
  }
};

// Added and Removed are sent once, for the child that was moved, and bubble to its parents: "b@b"
// and then "b@a". The stage events go to each object in the subtree by itself and do not bubble,
// so c gets its own and a gets none.
TEST_F(DisplayTree, AddingAndRemovingSendEventsToTheSubtreeOnTheStage) {
  stage->setName("stage");
  auto a = sprite("a"), b = sprite("b"), c = sprite("c");
  // Joined before anything is watched, so c takes part only as a descendant of b and gets no Added
  // event when b is added.
  b->addChild(c);
  stage->addChild(a);
  for (auto& o : {std::shared_ptr<DisplayObject>(a), std::shared_ptr<DisplayObject>(b), std::shared_ptr<DisplayObject>(c)})
    watch(o, {EventType::Added, EventType::AddedToStage, EventType::Removed, EventType::RemovedFromStage});
  a->addChild(b);
  EXPECT_EQ(log, (std::vector<std::string>{"added b@b", "added b@a", "addedToStage b@b", "addedToStage c@c"}));
  EXPECT_EQ(c->stage(), stage.get());
  log.clear();
  a->removeChild(b.get());
  EXPECT_EQ(log, (std::vector<std::string>{"removed b@b", "removed b@a", "removedFromStage b@b", "removedFromStage c@c"}));
  // The stage is found through the parents, so c loses it although c itself was not removed from
  // b.
  EXPECT_EQ(c->stage(), nullptr);
  EXPECT_EQ(b->parent(), nullptr);
  log.clear();
  // Off the stage: Added and Removed only.
  b->removeChild(c.get());
  b->addChild(c);
  EXPECT_EQ(log, (std::vector<std::string>{"removed c@c", "removed c@b", "added c@c", "added c@b"}));
}

TEST_F(DisplayTree, AddingAChildThatHasAParentMovesIt) {
  auto a = sprite("a"), b = sprite("b"), x = sprite("x");
  a->addChild(x);
  b->addChild(x);
  EXPECT_EQ(a->numChildren(), 0);
  EXPECT_EQ(x->parent(), b.get());
}

// Either call would close a loop of parents. Refusal gives null and must leave both the parent
// links and the child lists as they were.
TEST_F(DisplayTree, AddingAnAncestorOrItselfIsRefused) {
  auto a = sprite("a"), b = sprite("b");
  a->addChild(b);
  EXPECT_EQ(b->addChild(a), nullptr);
  EXPECT_EQ(a->addChild(a), nullptr);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->numChildren(), 0);
}

TEST_F(DisplayTree, ChildOrderAndLookup) {
  auto p = sprite("p");
  auto x = sprite("x"), y = sprite("y"), z = sprite("z");
  p->addChild(x);
  p->addChild(z);
  // The order becomes x, y, z.
  p->addChildAt(y, 1);
  EXPECT_EQ(p->getChildIndex(y.get()), 1);
  // Index 2 is the place x has after the move, so the others slide down and the order becomes y,
  // z, x.
  p->setChildIndex(x.get(), 2);
  EXPECT_EQ(p->getChildAt(0), y);
  EXPECT_EQ(p->getChildAt(2), x);
  EXPECT_EQ(p->getChildByName("z"), z);
  EXPECT_EQ(p->getChildByName("none"), nullptr);
  // An index outside the list gives null both here and for the removal below, so callers can test
  // the result instead of the range.
  EXPECT_EQ(p->getChildAt(3), nullptr);
  EXPECT_EQ(p->removeChildAt(-1), nullptr);
  EXPECT_TRUE(p->contains(x.get()));
  EXPECT_TRUE(p->contains(p.get()));
  EXPECT_FALSE(x->contains(p.get()));
  p->addChildAt(x, 0);  // already a child: moved, not doubled
  EXPECT_EQ(p->numChildren(), 3);
  EXPECT_EQ(p->getChildAt(0), x);
}

// Whole turns are taken off until the angle fits: 190 - 360 = -170 and 725 - 720 = 5. Both ends of
// the range are allowed, so 540 gives 180 while -180 stays as it is.
TEST_F(DisplayTree, RotationIsKeptWithinPlusMinus180) {
  struct Case { double in, out; };
  for (Case c : {Case{0, 0}, Case{190, -170}, Case{-190, 170}, Case{360, 0}, Case{540, 180}, Case{-720, 0},
                 Case{179.5, 179.5}, Case{-180, -180}, Case{725, 5}}) {
    auto s = sprite("s");
    s->setRotation(c.in);
    EXPECT_NEAR(s->rotation(), c.out, 1e-9) << c.in;
  }
}

TEST_F(DisplayTree, BoundsWidthAndHeightAsPlaced) {
  auto p = sprite("p");
  auto r1 = Shape::rectangle({0, 0, 10, 20});
  auto r2 = Shape::rectangle({-5, -5, 5, 5});
  r1->setX(10);
  p->addChild(r1);
  p->addChild(r2);
  // The first rectangle covers x 10 to 20 and y 0 to 20, the second -5 to 0 both ways. Together
  // they span -5 to 20 on each axis, hence 25 by 25.
  Rect b = p->localBounds();
  EXPECT_DOUBLE_EQ(b.x, -5);
  EXPECT_DOUBLE_EQ(b.y, -5);
  EXPECT_DOUBLE_EQ(b.width, 25);
  EXPECT_DOUBLE_EQ(b.height, 25);
  p->setScaleX(2);
  EXPECT_DOUBLE_EQ(p->width(), 50);
  // A quarter turn swaps the sides of the 50 by 25 box. Width and height are measured in the
  // parent's space, after scale and rotation.
  p->setRotation(90);
  EXPECT_NEAR(p->width(), 25, 1e-9);
  EXPECT_NEAR(p->height(), 50, 1e-9);
  p->setRotation(0);
  // Setting a width changes the scale, worked out from the unscaled content: 100 / 25 = 4, and
  // likewise 12.5 / 25 = 0.5 for the height. The rotation is set back to 0 first so that each side
  // depends on one scale only.
  p->setWidth(100);
  EXPECT_DOUBLE_EQ(p->scaleX(), 4);
  p->setHeight(12.5);
  EXPECT_DOUBLE_EQ(p->scaleY(), 0.5);

  stage->addChild(p);
  p->setX(100);
  p->setY(50);
  // With null the box is in stage coordinates: x is 100 + 10 * 4 = 140, the width 10 * 4 and the
  // height 20 * 0.5. Relative to p, the same shape keeps its plain 10 and 10.
  Rect g = r1->getBounds(nullptr);
  EXPECT_DOUBLE_EQ(g.x, 100 + 10 * 4);
  EXPECT_DOUBLE_EQ(g.width, 40);
  EXPECT_DOUBLE_EQ(g.height, 10);
  Rect inP = r1->getBounds(p.get());
  EXPECT_DOUBLE_EQ(inP.x, 10);
  EXPECT_DOUBLE_EQ(inP.width, 10);
  // Undoes the placements from the outside in: (144 - 100) / 4 - 10 = 1 and (55 - 50) / 0.5 = 10.
  Point l = r1->globalToLocal({144, 55});
  EXPECT_NEAR(l.x, 1, 1e-9);
  EXPECT_NEAR(l.y, 10, 1e-9);
  Point back = r1->localToGlobal(l);
  EXPECT_NEAR(back.x, 144, 1e-9);
  // The shape's left edge is at 140, so 141 is inside and 139 outside.
  EXPECT_TRUE(r1->hitTestPoint(141, 51));
  EXPECT_FALSE(r1->hitTestPoint(139, 51));
  EXPECT_EQ(sprite("empty")->width(), 0);
}

// The first dispatch removes a listener whose turn has not come and adds another. The removed one
// must be skipped at once, and the new one must wait for the next dispatch, which is why its count
// is still 0 after the first add and 1 after the second.
TEST_F(DisplayTree, ListenerRemovedDuringDispatchIsNotCalledAndOneAddedWaits) {
  auto s = sprite("s");
  // Declared ahead and captured by reference, because the first listener needs an id that exists
  // only after the second has been registered.
  ListenerId second = 0;
  int firstCalls = 0, secondCalls = 0, lateCalls = 0;
  s->addEventListener(EventType::Added, [&](Event&) {
    ++firstCalls;
    s->removeEventListener(second);
    // Only the first call adds the listener; otherwise every dispatch would leave one more behind.
    if (firstCalls == 1) s->addEventListener(EventType::Added, [&](Event&) { ++lateCalls; });
  });
  second = s->addEventListener(EventType::Added, [&](Event&) { ++secondCalls; });
  auto p = sprite("p");
  p->addChild(s);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_EQ(lateCalls, 0);
  p->removeChild(s.get());
  p->addChild(s);
  EXPECT_EQ(firstCalls, 2);
  EXPECT_EQ(lateCalls, 1);
  s->removeAllListeners(EventType::Added);
  EXPECT_FALSE(s->hasEventListener(EventType::Added));
}

TEST_F(DisplayTree, StopPropagationEndsBubblingButNotTheSameObjectsListeners) {
  auto p = sprite("p"), c = sprite("c");
  p->addChild(c);
  int cCalls = 0, pCalls = 0;
  c->addEventListener(EventType::Removed, [&](Event& e) { ++cCalls; e.stopPropagation(); });
  c->addEventListener(EventType::Removed, [&](Event&) { ++cCalls; });
  p->addEventListener(EventType::Removed, [&](Event&) { ++pCalls; });
  p->removeChild(c.get());
  EXPECT_EQ(cCalls, 2);
  EXPECT_EQ(pCalls, 0);
}

// The order follows the registrations, c, a, b, and neither the tree nor the order of creation.
// Only b is on the stage, so the step cannot rely on walking the tree.
TEST_F(DisplayTree, EnterFrameReachesObjectsOffTheStageInRegistrationOrder) {
  auto a = sprite("a"), b = sprite("b"), c = sprite("c");
  stage->addChild(b);
  for (auto& o : {c, a, b}) o->addEventListener(EventType::EnterFrame, [&, n = o->name()](Event&) { log.push_back(n); });
  stage->tick();
  EXPECT_EQ(log, (std::vector<std::string>{"c", "a", "b"}));
}

// The listener on a drops the last reference to b while the step still has b ahead of it. The step
// must notice that b is gone and pass over it, and the second tick checks that no entry for it is
// left.
TEST_F(DisplayTree, EnterFrameListenerThatDestroysAnotherListeningObject) {
  auto a = sprite("a");
  auto b = sprite("b");
  int bCalls = 0;
  a->addEventListener(EventType::EnterFrame, [&](Event&) { b.reset(); });
  b->addEventListener(EventType::EnterFrame, [&](Event&) { ++bCalls; });
  stage->tick();
  stage->tick();
  EXPECT_EQ(bCalls, 0);
}

TEST_F(DisplayTree, ObjectThatStopsListeningLeavesTheEnterFrameStep) {
  auto a = sprite("a");
  int calls = 0;
  ListenerId id = a->addEventListener(EventType::EnterFrame, [&](Event&) { ++calls; });
  stage->tick();
  a->removeEventListener(id);
  stage->tick();
  EXPECT_EQ(calls, 1);
}

// The stage starts active, so the first setActive(true) sends nothing. Only the two real changes
// are logged, although setActive is called four times.
TEST_F(DisplayTree, KeyListenersRunInTheOrderAddedAndActivationOnChangeOnly) {
  stage->addEventListener(EventType::KeyDown, [&](Event& e) { log.push_back("first " + std::to_string(e.keyCode)); });
  stage->addEventListener(EventType::KeyDown, [&](Event& e) { log.push_back("second " + std::to_string(e.keyCode)); });
  stage->addEventListener(EventType::KeyUp, [&](Event& e) { log.push_back("up " + std::to_string(e.keyCode)); });
  stage->addEventListener(EventType::Activate, [&](Event&) { log.push_back("activate"); });
  stage->addEventListener(EventType::Deactivate, [&](Event&) { log.push_back("deactivate"); });
  stage->keyDown(32);
  stage->keyUp(keys::BACK);
  stage->setActive(true);  // already active
  stage->setActive(false);
  stage->setActive(false);
  stage->setActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"first 32", "second 32", "up " + std::to_string(keys::BACK), "deactivate",
                                           "activate"}));
  EXPECT_TRUE(stage->active());
}

// Once off the stage, p is owned by the inner block alone and dies at its end, while the test
// still holds c. The parent link must be cleared then, since adding c to the stage afterwards
// looks at its old parent.
TEST_F(DisplayTree, DestroyedParentOrphansItsChildren) {
  auto c = sprite("c");
  {
    auto p = sprite("p");
    stage->addChild(p);
    p->addChild(c);
    stage->removeChild(p.get());
  }
  EXPECT_EQ(c->parent(), nullptr);
  stage->addChild(c);
  EXPECT_EQ(c->parent(), stage.get());
}

}  // namespace
}  // namespace rt::test
