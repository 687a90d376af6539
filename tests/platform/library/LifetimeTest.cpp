#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/display/ClipBuilder.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "support/TestPaths.h"

namespace {

// A clip with a child clip and a rectangle, so a made clip holds objects of every depth.
void handMade(rt::Library& lib) {
  rt::test::ClipBuilder leaf("Leaf");
  leaf.on(1, leaf.rect("box", {0, 0, 4, 4}));
  lib.addClip(leaf.def());
  rt::test::ClipBuilder tree("Tree");
  tree.on(1, tree.clip("child", "Leaf"));
  lib.addClip(tree.def());
}

// What keeps an object made from the library alive while the test asks for a load or a clear.
enum class Holder { TheClip, OnlyItsChild, OnlyAGrandchild };

class LibraryLifetime : public ::testing::TestWithParam<Holder> {};

// The process's library: the timelines make their children from it.
TEST_P(LibraryLifetime, ALoadOrClearIsRefusedWhileAnythingMadeFromItLives) {
  rt::Library& lib = rt::Library::instance();
  ASSERT_TRUE(lib.clear());
  handMade(lib);
  auto tree = lib.createClip("Tree");
  ASSERT_TRUE(tree);
  std::shared_ptr<rt::DisplayObject> held = tree;
  if (GetParam() != Holder::TheClip) {
    auto child = tree->getChildByName("child");
    ASSERT_TRUE(child);
    held = child;
    if (GetParam() == Holder::OnlyAGrandchild) {
      held = std::static_pointer_cast<rt::DisplayObjectContainer>(child)->getChildByName("box");
      ASSERT_TRUE(held);
    }
    tree.reset();
  }
  EXPECT_GT(lib.liveObjects(), 0);

  std::string why;
  EXPECT_FALSE(lib.clear(&why));
  EXPECT_NE(why.find("still alive"), std::string::npos) << why;
  why.clear();
  EXPECT_FALSE(lib.load(testpaths::artDir().string(), &why));
  EXPECT_NE(why.find("still alive"), std::string::npos) << why;
  // Refused means untouched: the definitions the live objects point into are all still there.
  EXPECT_TRUE(lib.clip("Tree"));
  EXPECT_TRUE(lib.clip("Leaf"));
  EXPECT_FALSE(lib.loaded());

  held.reset();
  tree.reset();
  EXPECT_EQ(lib.liveObjects(), 0);
  EXPECT_TRUE(lib.clear(&why)) << why;
  EXPECT_FALSE(lib.clip("Tree"));
  EXPECT_TRUE(lib.load(testpaths::artDir().string(), &why)) << why;
  EXPECT_TRUE(lib.clear(&why)) << why;
}

INSTANTIATE_TEST_SUITE_P(Holders, LibraryLifetime,
                         ::testing::Values(Holder::TheClip, Holder::OnlyItsChild, Holder::OnlyAGrandchild));

}  // namespace

namespace {

class Linked : public rt::MovieClip {};

// The class linkage goes back to the process start with the statics: a clip made after the reset
// is a plain clip again.
TEST(LibraryClasses, ResetForgetsEveryLinkage) {
  rt::Library& lib = rt::Library::instance();
  ASSERT_TRUE(lib.clear());
  rt::test::ClipBuilder linked("LinkedClip");
  linked.linkedTo("Linked");
  lib.addClip(linked.def());
  rt::Library::registerClass<Linked>("Linked");
  EXPECT_TRUE(lib.create<Linked>("LinkedClip"));
  rt::Library::resetClasses();
  auto plain = lib.createClip("LinkedClip");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(std::dynamic_pointer_cast<Linked>(plain));
  plain.reset();
  EXPECT_TRUE(lib.clear());
}

}  // namespace
