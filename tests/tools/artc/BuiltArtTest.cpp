// Art as compiled: a small demo scene (a fixture) with a timeline, a tween and a button, and the
// packing of the build's whole art.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "platform/library/Library.h"
#include "support/TestPaths.h"

namespace {

// Finds the first placement on a frame whose instance bears the name, or null. Frames count from 1
// as on the timeline, so frame 1 reads frames[0]; the caller must keep frame within 1 and
// totalFrames(). The pointer reaches into the clip and lasts only as long as its library.
const rt::Placement* named(const rt::ClipDef& c, int frame, const std::string& name) {
  for (auto& p : c.frames[size_t(frame - 1)].placements)
    if (c.instances[size_t(p.instance)].name == name) return &p;
  return nullptr;
}

class BuiltArt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    lib_ = new rt::Library;
    std::string err;
    ASSERT_TRUE(lib_->load(testpaths::artDir().string(), &err)) << err;
  }
  static void TearDownTestSuite() { delete lib_; }
  static rt::Library* lib_;
};
rt::Library* BuiltArt::lib_ = nullptr;

// The demo fixture, compiled by the build's art compiler into a folder of its own.
class DemoArt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    out_ = new testpaths::TempDir;
    // The single quotes keep paths with spaces whole in the shell. The compiler's output is thrown
    // away, so a failure prints the command for running it by hand.
    const std::string cmd = std::string("'").append((testpaths::binaryDir() / "tools/artc/artc").string()) + "' --in '" +
                            (testpaths::fixtures() / "artc/demo").string() + "' --out '" + out_->path().string() +
                            "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    lib_ = new rt::Library;
    std::string err;
    ASSERT_TRUE(lib_->load(out_->path().string(), &err)) << err;
  }
  static void TearDownTestSuite() {
    // The library goes before the folder its art was loaded from.
    delete lib_;
    delete out_;
  }
  // Throws because gtest's ASSERT macros work only in functions that return void; gtest reports
  // the exception as a failure of the running test.
  static const rt::ClipDef& clip(const char* name) {
    const rt::ClipDef* c = lib_->clip(name);
    if (!c) throw std::runtime_error(std::string("no clip ") + name);
    return *c;
  }
  static rt::Library* lib_;
  static testpaths::TempDir* out_;
};
rt::Library* DemoArt::lib_ = nullptr;
testpaths::TempDir* DemoArt::out_ = nullptr;

TEST_F(DemoArt, DemoRootHoldsTheFishTheButtonAndTheLabelAndStopsOnItsLastFrame) {
  const rt::ClipDef& root = clip("DemoRoot");
  int last = root.totalFrames();
  // The fade check below needs a first and a last frame that differ.
  ASSERT_GT(last, 1);
  ASSERT_FALSE(root.frames[size_t(last - 1)].actions.empty());
  EXPECT_EQ(root.frames[size_t(last - 1)].actions[0].kind, rt::FrameAction::Kind::Stop);
  // Looks at every frame, so a child that drops out midway is caught as well.
  for (int f = 1; f <= last; ++f)
    for (const char* child : {"fish", "button", "label"}) EXPECT_NE(named(root, f, child), nullptr) << child << " on " << f;
  EXPECT_EQ(root.instances[size_t(named(root, 1, "fish")->instance)].symbol, "DemoFish");
  EXPECT_EQ(root.instances[size_t(named(root, 1, "button")->instance)].symbol, "DemoButton");
  const rt::InstanceDef& label = root.instances[size_t(named(root, 1, "label")->instance)];
  EXPECT_EQ(label.kind, rt::InstanceKind::Text);
  EXPECT_EQ(label.text, "Click the button");
  EXPECT_EQ(label.format.font, "Comic Neue");
  // The label fades in as one object, so text set by code stays.
  EXPECT_EQ(named(root, last, "label")->instance, named(root, 1, "label")->instance);
  EXPECT_LT(named(root, 1, "label")->alpha, named(root, last, "label")->alpha);
  EXPECT_NE(lib_->font("Comic Neue", label.format.size, label.format.bold), nullptr);
}

TEST_F(DemoArt, DemoButtonHasItsLooksAndAHitbox) {
  const rt::ClipDef& b = clip("DemoButton");
  EXPECT_EQ(b.frameOfLabel("out"), 1);
  EXPECT_EQ(b.frameOfLabel("over"), 2);
  EXPECT_EQ(b.frameOfLabel("down"), 3);
  // Frame 1 must hold a Stop and nothing else, or the button would play on through its "over" and
  // "down" looks by itself.
  ASSERT_EQ(b.frames[0].actions.size(), 1u);
  EXPECT_EQ(b.frames[0].actions[0].kind, rt::FrameAction::Kind::Stop);
  for (int f = 1; f <= 3; ++f) {
    const rt::Placement* hit = named(b, f, "hitbox");
    ASSERT_NE(hit, nullptr) << f;
    EXPECT_EQ(b.instances[size_t(hit->instance)].kind, rt::InstanceKind::Rect);
    // Sharing one instance index means the hitbox is the same object in all three looks, not a new
    // one for each.
    EXPECT_EQ(hit->instance, named(b, 1, "hitbox")->instance);
  }
}

TEST_F(DemoArt, DemoFishSwimsInALoop) {
  const rt::ClipDef& fish = clip("DemoFish");
  ASSERT_GT(fish.totalFrames(), 2);
  // A Stop on any frame would hold the playhead there and end the loop.
  for (auto& f : fish.frames)
    for (auto& a : f.actions) EXPECT_NE(a.kind, rt::FrameAction::Kind::Stop);
  const rt::Placement* first = named(fish, 1, "body");
  ASSERT_NE(first, nullptr);
  bool moved = false;
  for (int f = 2; f <= fish.totalFrames(); ++f) {
    const rt::Placement* p = named(fish, f, "body");
    ASSERT_NE(p, nullptr) << f;
    EXPECT_EQ(p->instance, first->instance) << f;
    // Compares with frame 1 and gathers over the frames, so one frame with a different x or
    // rotation is enough.
    moved |= p->x != first->x || p->rotation != first->rotation;
  }
  EXPECT_TRUE(moved);
  const rt::DrawingDef* d = lib_->drawing(fish.instances[size_t(first->instance)].drawing);
  ASSERT_NE(d, nullptr);
  // Centred on its origin, nose to the right.
  EXPECT_LT(d->offsetX, -20);
  // The offset is the left edge measured from the origin, so adding the width gives the right
  // edge: an offset of -30 with a width of 60 ends at 30, which passes.
  EXPECT_GT(d->offsetX + d->width, 20);
  EXPECT_LT(d->offsetY, -10);
  EXPECT_GT(d->offsetY + d->height, 10);
}

// Packing: on the build's whole art, at every density, no two regions of one page overlap.
TEST_F(BuiltArt, PackedRegionsNeverOverlap) {
  for (int density : {1, 2}) {
    SCOPED_TRACE(std::to_string(density) + "x");
    rt::Library lib;
    std::string err;
    ASSERT_TRUE(lib.load(testpaths::artDir().string(), density, &err)) << err;
    // Drawings and glyphs are gathered under the same page key, so a glyph lying over a drawing is
    // caught too.
    std::map<const rt::AtlasPage*, std::vector<std::pair<std::string, rt::PixelRect>>> byPage;
    // Drawings are numbered from 0 without gaps here; the first null ends the walk.
    for (int i = 0; lib.drawing(i); ++i) {
      const rt::DrawingDef* d = lib.drawing(i);
      if (d->page && d->region.w > 0) byPage[d->page.get()].push_back({d->id, d->region});
    }
    size_t faces = 0;
    for (std::string family : {"DejaVu Sans", "Comic Neue"})
      for (bool bold : {false, true})
        for (double size = 1; size <= 150; size += 1) {
          const rt::FontFaceDef* f = lib.font(family, size, bold);
          // Counts a face only when it is exactly the one asked for. If size 13 were answered with
          // the size 12 face, its glyphs would be listed twice on one page and reported as
          // overlapping themselves.
          if (!f || f->size != size || f->family != family || f->bold != bold) continue;
          ++faces;
          for (auto& [cp, g] : f->glyphs)
            if (g.region.w > 0) byPage[f->page.get()].push_back({family + " " + std::to_string(cp), g.region});
        }
    // Together with the region count below, this keeps the test from passing because nothing was
    // gathered.
    EXPECT_GT(faces, 0u);
    size_t regions = 0;
    for (auto& [page, list] : byPage) {
      regions += list.size();
      // Starting b after a compares each pair once and no region with itself: three regions give
      // 0-1, 0-2 and 1-2.
      for (size_t a = 0; a < list.size(); ++a)
        for (size_t b = a + 1; b < list.size(); ++b) {
          const rt::PixelRect &p = list[a].second, &q = list[b].second;
          // Regions that only touch are apart: x 0 with width 10 ends at 10, so a neighbour at x
          // 10 passes, while one at x 9 must be clear vertically instead.
          bool apart = p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
          ASSERT_TRUE(apart) << list[a].first << " overlaps " << list[b].first;
        }
    }
    EXPECT_GT(regions, 100u);
  }
}

}  // namespace
