// The art compiler, run as the build runs it, and its output read back by Library::load.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <set>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/bitmap/BitmapData.h"
#include "platform/library/Library.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One finished run of artc. The status stays -1 when the shell did not exit normally, so it cannot
// be taken for the exit codes 0, 1 and 2 that the tests expect.
struct ArtcRun {
  int status = -1;
  std::string output;
};

// Runs artc from `cwd` (so messages show the paths as given) and captures what it prints.
ArtcRun artc(const std::string& args, const fs::path& cwd = testpaths::fixtures() / "artc") {
  // One log folder serves the whole program and goes when the program ends. The counter gives each
  // run a file of its own, so no run reads what an earlier one printed.
  static testpaths::TempDir logs;
  static int n = 0;
  fs::path log = logs.path() / ("run" + std::to_string(++n) + ".txt");
  // The cd comes first so that a relative --in such as "good" is found under the fixtures and
  // shown that way in messages. If cd fails, artc does not run, no log is made and the output
  // reads as empty. The paths put in here are quoted, but args goes in as it is, so callers quote
  // their own paths. Errors follow normal output into the same log.
  std::string cmd = "cd '" + cwd.string() + "' && '" + (testpaths::binaryDir() / "tools/artc/artc").string() + "' " + args +
                    " > '" + log.string() + "' 2>&1";
  int rc = std::system(cmd.c_str());
  ArtcRun r;
  // std::system gives a wait status, not an exit code. The macros take the code out of it, so a
  // run that ends with exit(1) compares equal to 1 below.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.output = testpaths::readFile(log);
  return r;
}

// --- Broken art: the exit status and a message naming the file, the clip and the fault. ---

struct BrokenCase {
  // A folder under fixtures/artc, passed to --in as a relative path. It also becomes the name of
  // the test, so each row needs a fixture of its own.
  const char* fixture;
  const char* file;   // as shown: <fixture>/clips/<file>
  const char* clip;   // empty when the fault is in no clip
  const char* fault;  // the part of the message that names the fault
};

// One test per row of the table below. To cover a new fault, add a fixture folder holding just
// that fault and a row with the expected file, clip and wording.
class BrokenArt : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenArt, StopsWithAMessageNamingFileClipAndFault) {
  const BrokenCase& c = GetParam();
  testpaths::TempDir out;
  ArtcRun r = artc(std::string("--in ") + c.fixture + " --out '" + out.path().string() + "'");
  EXPECT_EQ(r.status, 1) << r.output;
  // For the missing-svg-id row this builds: artc: missing-svg-id/clips/ui.json: clip
  // "PauseButton". A fault in no clip, as in malformed JSON, ends at the file name. The prefix and
  // the fault are looked for separately, so text between them does not fail the test.
  std::string prefix = std::string("artc: ") + c.fixture + "/clips/" + c.file + ": ";
  if (*c.clip) prefix += std::string("clip \"") + c.clip + "\"";
  EXPECT_NE(r.output.find(prefix), std::string::npos) << "expected \"" << prefix << "\" in:\n" << r.output;
  EXPECT_NE(r.output.find(c.fault), std::string::npos) << "expected \"" << c.fault << "\" in:\n" << r.output;
  // The output folder was created empty for this test, so a library.json in it could only come
  // from this run.
  EXPECT_FALSE(fs::exists(out.path() / "library.json")) << "a failed run wrote a library";
  // --check finds the same fault.
  ArtcRun check = artc(std::string("--in ") + c.fixture + " --check");
  EXPECT_EQ(check.status, 1);
  // The two outputs must match to the byte, so a fault message must not depend on the mode or
  // mention the output folder.
  EXPECT_EQ(check.output, r.output);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenArt,
    ::testing::Values(
        BrokenCase{"malformed-json", "ui.json", "", "malformed JSON: parse error at line 2"},
        BrokenCase{"missing-svg-file", "ui.json", "PauseButton", ": frame 1: no SVG file missing-svg-file/svg/nothere.svg"},
        BrokenCase{"missing-svg-id", "ui.json", "PauseButton", ": frame 2: no element \"pause-ovr\" in missing-svg-id/svg/ui.svg"},
        BrokenCase{"unknown-clip", "ui.json", "Menu", ": frame 3: unknown clip \"PlayButon\""},
        BrokenCase{"duplicate-child", "ui.json", "Panel", ": frame 2: two children named \"hitbox\""},
        BrokenCase{"label-beyond", "ui.json", "Badge", ": label \"done\" on frame 5, beyond the clip's 3 frames"},
        BrokenCase{"unknown-kind", "ui.json", "Logo", ": frame 1: unknown placement kind \"image\""},
        BrokenCase{"unknown-field", "ui.json", "Fish", ": frame 1: unknown field \"rotate\" in a placement"},
        BrokenCase{"unknown-action", "ui.json", "Spinner", ": frame 4: unknown action \"halt\""},
        BrokenCase{"goto-no-label", "ui.json", "Door", ": frame 5: action \"gotoAndStop shut\": no label \"shut\""},
        BrokenCase{"bad-colour", "ui.json", "Score", ": frame 1: bad colour \"#12345\""},
        BrokenCase{"unknown-font", "ui.json", "Score", ": frame 1: unknown font \"Papyrus\""},
        BrokenCase{"contains-itself", "ui.json", "Inner", ": contains itself (Inner > Outer > Inner)"},
        BrokenCase{"defined-twice", "b.json", "Coin", ": defined twice (also in defined-twice/clips/a.json)"},
        BrokenCase{"bad-drawn-once", "ui.json", "Backdrop", ": \"drawnOnce\" must be true or false"}),
    [](const auto& info) {
      // gtest does not accept a hyphen in a parameter's name, so missing-svg-file becomes
      // missing_svg_file. The names must also differ from one another, which the distinct fixture
      // folders ensure.
      std::string n = info.param.fixture;
      for (auto& ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

TEST(BrokenArtReport, ListsEveryFaultNotOnlyTheFirst) {
  // The two faults lie in different files, a.json and b.json, so stopping at the first bad clip or
  // the first bad file would lose one of the messages.
  ArtcRun r = artc("--in two-faults --check");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("artc: two-faults/clips/a.json: clip \"Menu\": frame 1: unknown clip \"Nowhere\""), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("artc: two-faults/clips/b.json: clip \"Score\": frame 2: bad colour \"red\""), std::string::npos)
      << r.output;
}

TEST(ArtcCommandLine, RejectsBadUsageWithStatusTwo) {
  // Status 2 is for a command line that cannot be run, where faults in the art give 1. The cases
  // are no arguments, an input with nothing to do, --check together with --out, --preview without
  // an output file, and an unknown option.
  for (const char* args : {"", "--in good", "--in good --check --out x", "--in good --preview Anim", "--in good --frobnicate"}) {
    ArtcRun r = artc(args);
    EXPECT_EQ(r.status, 2) << "args: " << args << "\n" << r.output;
    EXPECT_NE(r.output.find("usage:"), std::string::npos) << args;
  }
}

// Compiles good art, then broken art into the same folder. The failed run must neither rewrite
// library.json nor remove a page that the old one still names.
TEST(ArtcOutput, FailedRunLeavesThePreviousLibraryWhole) {
  testpaths::TempDir out;
  ASSERT_EQ(artc("--in good --out '" + out.path().string() + "'").status, 0);
  std::string before = testpaths::readFile(out.path() / "library.json");
  std::vector<fs::path> pagesBefore;
  // This lists each entry of the folder, library.json included, before the broken run has a chance
  // to touch it.
  for (auto& e : fs::directory_iterator(out.path())) pagesBefore.push_back(e.path());
  ArtcRun broken = artc("--in missing-svg-id --out '" + out.path().string() + "'");
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(testpaths::readFile(out.path() / "library.json"), before);
  for (auto& p : pagesBefore) EXPECT_TRUE(fs::exists(p)) << p;
  // Files that merely exist could still disagree with each other. Loading the folder again checks
  // that the index and its pages still fit together.
  rt::Library lib;
  std::string err;
  EXPECT_TRUE(lib.load(out.path().string(), &err)) << err;
}

TEST(ArtcOutput, SameArtGivesTheSameLibraryWhateverTheThreads) {
  testpaths::TempDir one, many;
  ASSERT_EQ(artc("--in good --threads 1 --out '" + one.path().string() + "'").status, 0);
  ASSERT_EQ(artc("--in good --threads 8 --out '" + many.path().string() + "'").status, 0);
  EXPECT_EQ(testpaths::readFile(one.path() / "library.json"), testpaths::readFile(many.path() / "library.json"));
}

TEST(ArtcOutput, RecompilingDropsPagesNoLongerNamed) {
  // Compile one art folder, then a changed copy of it into the same output.
  testpaths::TempDir art, out;
  // The test edits the art, so it works on a copy and leaves the shared fixture as other tests
  // need it.
  fs::copy(testpaths::fixtures() / "artc/good", art.path(), fs::copy_options::recursive);
  ASSERT_EQ(artc("--in '" + art.path().string() + "' --out '" + out.path().string() + "'").status, 0);
  std::string svg = testpaths::readFile(art.path() / "svg/shapes.svg");
  // Changes the first red in the file, seven characters for seven. If the fixture no longer held
  // "#ff0000", find would give npos and replace would throw, which ends the test instead of
  // letting it pass on unchanged art.
  svg.replace(svg.find("#ff0000"), 7, "#ffff00");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // artc reads the file in the next one.
  std::ofstream(art.path() / "svg/shapes.svg", std::ios::trunc) << svg;
  ASSERT_EQ(artc("--in '" + art.path().string() + "' --out '" + out.path().string() + "'").status, 0);
  json lib = json::parse(testpaths::readFile(out.path() / "library.json"));
  std::set<std::string> named;
  for (auto& p : lib["pages"]) named.insert(p["file"].get<std::string>());
  std::set<std::string> present;
  for (auto& e : fs::directory_iterator(out.path()))
    if (e.path().extension() == ".png") present.insert(e.path().filename().string());
  // Equal sets check both directions: no PNG is left over from the first compile, and no page
  // named by the new library is absent.
  EXPECT_EQ(present, named);
}

// --- A good fixture, compiled and loaded. ---

class CompiledLibrary : public ::testing::Test {
 protected:
  // Compiling is slow, so it happens once for the suite and the result is loaded twice, once per
  // density. An ASSERT here leaves just this function, so the pointers set further down stay null
  // after a failure.
  static void SetUpTestSuite() {
    out_ = new testpaths::TempDir;
    ArtcRun r = artc("--in good --out '" + out_->path().string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    lib_ = new rt::Library;
    std::string err;
    ASSERT_TRUE(lib_->load(out_->path().string(), &err)) << err;
    lib2_ = new rt::Library;
    ASSERT_TRUE(lib2_->load(out_->path().string(), 2, &err)) << err;
  }
  // The libraries go before the folder they were loaded from. Deleting a null pointer does
  // nothing, so this also works when the setup stopped early.
  static void TearDownTestSuite() {
    delete lib_;
    delete lib2_;
    delete out_;
  }
  // The library loaded with the pages of one density.
  static const rt::Library& at(int density) { return density == 2 ? *lib2_ : *lib_; }
  static const rt::ClipDef& anim() {
    const rt::ClipDef* c = lib_->clip("Anim");
    EXPECT_NE(c, nullptr);
    return *c;
  }
  // The placement of the instance named `name` on `frame`, or null.
  static const rt::Placement* placed(const rt::ClipDef& c, int frame, const std::string& name) {
    // Frames count from 1 in the art and from 0 in the vector, so frame 3 reads frames[2]. The
    // frame must lie between 1 and totalFrames(), as nothing checks it here. A placement holds no
    // name itself: its instance number indexes the clip's instances, where the name is. The
    // pointer returned points into the clip and lasts as long as its library.
    for (auto& p : c.frames[size_t(frame - 1)].placements)
      if (c.instances[size_t(p.instance)].name == name) return &p;
    return nullptr;
  }
  // Shared by every test of the suite, so a test must not change them: the next one would see the
  // change.
  static testpaths::TempDir* out_;
  static rt::Library* lib_;   // density 1, as the game loads it
  static rt::Library* lib2_;  // density 2
};
testpaths::TempDir* CompiledLibrary::out_ = nullptr;
rt::Library* CompiledLibrary::lib_ = nullptr;
rt::Library* CompiledLibrary::lib2_ = nullptr;

TEST_F(CompiledLibrary, FramesLabelsAndActions) {
  const rt::ClipDef& c = anim();
  EXPECT_EQ(c.className, "AnimClass");
  ASSERT_EQ(c.totalFrames(), 10);
  EXPECT_EQ(c.labels, (std::vector<std::pair<std::string, int>>{{"start", 1}, {"end", 10}}));
  using K = rt::FrameAction::Kind;
  // frames[4] is frame 5. A goto by label keeps both the label and the frame it resolved to, here
  // "start" and 1, so the runtime need not look the label up.
  ASSERT_EQ(c.frames[4].actions.size(), 1u);
  EXPECT_EQ(c.frames[4].actions[0].kind, K::GotoAndPlay);
  EXPECT_EQ(c.frames[4].actions[0].arg, "start");
  EXPECT_EQ(c.frames[4].actions[0].frame, 1);
  // Two actions on one frame must keep their order: stop first, then the sound.
  ASSERT_EQ(c.frames[9].actions.size(), 2u);
  EXPECT_EQ(c.frames[9].actions[0].kind, K::Stop);
  EXPECT_EQ(c.frames[9].actions[1].kind, K::Sound);
  EXPECT_EQ(c.frames[9].actions[1].arg, "coin");
  for (int f : {1, 2, 3, 4, 6, 7, 8, 9}) EXPECT_TRUE(c.frames[size_t(f - 1)].actions.empty()) << f;
  // Keys starting with "//" are comments wherever they stand (the fixture has them everywhere).
  EXPECT_EQ(lib_->clip("Anim///"), nullptr);
  // A clip with nothing in it still has its one frame.
  ASSERT_NE(lib_->clip("Swatch"), nullptr);
  EXPECT_EQ(lib_->clip("Swatch")->totalFrames(), 1);
}

TEST_F(CompiledLibrary, EveryKindOfActionSurvivesTheTrip) {
  using K = rt::FrameAction::Kind;
  struct Expected { K kind; const char* arg; int frame; };
  // The row number is the frame index, so row 0 describes frame 1. Actions that jump nowhere carry
  // frame 0. A goto written with a number has an empty arg and just the target, as in GotoAndStop
  // to 6, while one written with a label keeps both, as in "loop" and 2.
  const Expected table[] = {{K::Play, "", 0},         {K::Music, "tune1", 0},     {K::Sound, "splash", 0},
                            {K::GotoAndStop, "", 6}, {K::GotoAndPlay, "loop", 2}, {K::Detach, "", 0},
                            {K::Stop, "", 0}};
  const rt::ClipDef* c = lib_->clip("Actions");
  ASSERT_NE(c, nullptr);
  // Asserted before the loop, which indexes seven frames and seven table rows without further
  // checks.
  ASSERT_EQ(c->totalFrames(), 7);
  for (int f = 0; f < 7; ++f) {
    ASSERT_EQ(c->frames[size_t(f)].actions.size(), 1u) << "frame " << f + 1;
    const rt::FrameAction& a = c->frames[size_t(f)].actions[0];
    EXPECT_EQ(a.kind, table[f].kind) << "frame " << f + 1;
    EXPECT_EQ(a.arg, table[f].arg) << "frame " << f + 1;
    EXPECT_EQ(a.frame, table[f].frame) << "frame " << f + 1;
  }
}

TEST_F(CompiledLibrary, TweenedInBetweenFrame) {
  // Frame 1 (alpha 0) tweens to frame 5 (x 40, y -8, rotation 90, scale 3): frame 3 is half way.
  const rt::Placement* p = placed(anim(), 3, "sq");
  ASSERT_NE(p, nullptr);
  // Frame 3 is (3 - 1) / (5 - 1) = 0.5 of the way. So x goes from 0 to 40 and gives 20, y from 0
  // to -8 gives -4, scale from 1 to 3 gives 2, and alpha from 0 to 1 gives 0.5.
  EXPECT_DOUBLE_EQ(p->x, 20);
  EXPECT_DOUBLE_EQ(p->y, -4);
  EXPECT_DOUBLE_EQ(p->rotation, 45);
  EXPECT_DOUBLE_EQ(p->scaleX, 2);
  EXPECT_DOUBLE_EQ(p->scaleY, 2);
  EXPECT_DOUBLE_EQ(p->alpha, 0.5);
  // The key without a tween holds: frame 6 equals frame 5.
  ASSERT_NE(placed(anim(), 6, "sq"), nullptr);
  EXPECT_EQ(*placed(anim(), 6, "sq"), *placed(anim(), 5, "sq"));
}

// An object's identity is the instance number of its placement. The same number on consecutive
// frames means that one object carries on; a different number means a new object, even under the
// same name. The cases below fix when artc must keep the number and when it must give a new one.
TEST_F(CompiledLibrary, IdentityKeptAcrossKeysAndNewOnReappearance) {
  const rt::ClipDef& c = anim();
  int sq = placed(c, 1, "sq")->instance;
  // Frames 2 to 6 run through the tween and past the key on frame 5, so a new key alone must not
  // start a new object.
  for (int f = 2; f <= 6; ++f) EXPECT_EQ(placed(c, f, "sq")->instance, sq) << "frame " << f;
  EXPECT_EQ(placed(c, 7, "sq"), nullptr);  // the empty key takes it away
  ASSERT_NE(placed(c, 8, "sq"), nullptr);
  EXPECT_NE(placed(c, 8, "sq")->instance, sq);  // and it comes back as a new object
  // Same name, another drawing: a new instance.
  EXPECT_NE(placed(c, 3, "swap")->instance, placed(c, 1, "swap")->instance);
  EXPECT_EQ(c.instances[size_t(placed(c, 3, "swap")->instance)].symbol, "shapes.svg#moved");
  // Unnamed, same position and drawing: continues, and takes the new key's placement.
  auto firstDot = [&](int f) {
    // Returns a copy. When no dot is found it records a failure and gives a default placement, so
    // the comparisons below still have something to read.
    for (auto& p : c.frames[size_t(f - 1)].placements)
      if (c.instances[size_t(p.instance)].symbol == "shapes.svg#dot") return p;
    ADD_FAILURE() << "no dot on frame " << f;
    return rt::Placement{};
  };
  EXPECT_EQ(firstDot(6).instance, firstDot(1).instance);
  EXPECT_DOUBLE_EQ(firstDot(6).x, 5);
  EXPECT_DOUBLE_EQ(firstDot(5).x, 0);
  // Unnamed placements that swap places are new objects (the top layer's last two placements).
  auto topTwo = [&](int f) {
    // Reads the two last entries of the frame, so the frame needs at least two placements. The
    // result is a set, which ignores the order of the two ids.
    auto& pl = c.frames[size_t(f - 1)].placements;
    return std::set<int>{pl[pl.size() - 2].instance, pl[pl.size() - 1].instance};
  };
  EXPECT_EQ(topTwo(3), topTwo(1));
  // Neither of the old ids may come back. Comparing the two sets for equality would not do: a swap
  // that wrongly kept both ids would give the same set again.
  for (int id : topTwo(4)) EXPECT_EQ(topTwo(3).count(id), 0u) << id;
  // A rectangle keeps its identity while its visibility changes.
  EXPECT_EQ(placed(c, 6, "hitbox")->instance, placed(c, 1, "hitbox")->instance);
  EXPECT_TRUE(placed(c, 5, "hitbox")->visible);
  // An invisible rectangle still has a placement on the frame, with visible set to false. Leaving
  // it out would end the object, as the empty key does for "sq".
  EXPECT_FALSE(placed(c, 6, "hitbox")->visible);
  // Instance ids are their index, so the runtime can keep one slot per id.
  for (size_t i = 0; i < c.instances.size(); ++i) EXPECT_EQ(c.instances[i].id, int(i));
}

TEST_F(CompiledLibrary, InstancesOfEveryKind) {
  const rt::ClipDef& c = anim();
  // The way from a name to its definition: placed finds the placement on the frame, and the
  // placement's instance number indexes the clip's instances.
  const rt::InstanceDef& hit = c.instances[size_t(placed(c, 1, "hitbox")->instance)];
  EXPECT_EQ(hit.kind, rt::InstanceKind::Rect);
  EXPECT_EQ(hit.box.x, -4);
  EXPECT_EQ(hit.box.width, 8);

  const rt::InstanceDef& label = c.instances[size_t(placed(c, 1, "label")->instance)];
  EXPECT_EQ(label.kind, rt::InstanceKind::Text);
  // The two escaped bytes are é in UTF-8, so text must pass through JSON and the library
  // unchanged.
  EXPECT_EQ(label.text, "Hi \xC3\xA9");
  EXPECT_EQ(label.format.font, "Comic Neue");
  EXPECT_EQ(label.format.size, 20);
  EXPECT_TRUE(label.format.bold);
  // Alpha comes in the top byte, then red, green and blue: 0x80 is about half opaque, with full
  // red.
  EXPECT_EQ(label.format.color, 0x80FF0000u);
  EXPECT_EQ(label.format.align, rt::TextAlign::Center);
  EXPECT_EQ(label.box.width, 50);
  EXPECT_EQ(label.box.height, 30);
  EXPECT_FALSE(label.mouseEnabled);

  const rt::InstanceDef& sq = c.instances[size_t(placed(c, 1, "sq")->instance)];
  EXPECT_EQ(sq.kind, rt::InstanceKind::Drawing);
  // The instance refers to its drawing by a key of its own, and the library also finds drawings by
  // id. Both ways must lead to the same object, so the pointers are compared.
  EXPECT_EQ(lib_->drawing(sq.drawing), lib_->drawing("shapes.svg#red"));
  EXPECT_TRUE(sq.mouseEnabled);
}

TEST_F(CompiledLibrary, InlineChildIsALibraryClip) {
  const rt::Placement* p = placed(anim(), 2, "spark");
  ASSERT_NE(p, nullptr);
  const rt::InstanceDef& in = anim().instances[size_t(p->instance)];
  EXPECT_EQ(in.kind, rt::InstanceKind::Clip);
  // A clip defined inside another is stored in the library under the parent's name, a slash and
  // the child's name. Its frames and actions are then found like those of any other clip.
  EXPECT_EQ(in.symbol, "Anim/spark");
  const rt::ClipDef* spark = lib_->clip("Anim/spark");
  ASSERT_NE(spark, nullptr);
  EXPECT_EQ(spark->totalFrames(), 2);
  ASSERT_EQ(spark->frames[1].actions.size(), 1u);
  EXPECT_EQ(spark->frames[1].actions[0].kind, rt::FrameAction::Kind::Detach);
  EXPECT_EQ(placed(anim(), 1, "spark"), nullptr);
}

// The expected ink box of one drawing in SVG user units. Negative values are for ink to the left
// of the origin or above it.
struct DrawingCase {
  const char* id;
  double inkX, inkY, inkW, inkH;  // logical, the same at every density
};

TEST_F(CompiledLibrary, DrawingsSitAtTheirUserSpaceOriginAtEveryDensity) {
  // shapes.svg has a viewBox (it must not move anything); plain.svg has none and draws outside its
  // own width/height; "moved" sits in a translated group.
  for (int density : {1, 2})
    for (const DrawingCase& dc : {DrawingCase{"shapes.svg#red", 10, 10, 10, 10}, DrawingCase{"shapes.svg#moved", 30, 5, 4, 6},
                                  DrawingCase{"plain.svg#sq", -5, -5, 10, 10}, DrawingCase{"shapes.svg#dot", -3, -3, 6, 6},
                                  // group opacity: librsvg's own ink estimate is off for these
                                  DrawingCase{"shapes.svg#faded", 10, 10, 10, 10}}) {
      const rt::DrawingDef* d = at(density).drawing(dc.id);
      ASSERT_NE(d, nullptr) << dc.id;
      std::string what = std::string(dc.id) + " at " + std::to_string(density) + "x";
      EXPECT_EQ(d->id, dc.id);
      // The region is the ink and 2 transparent device pixels around it, at the page's density.
      const double margin = 2.0 / density;
      // For shapes.svg#red, with ink from 10 to 20, the offset is 8 and the width 14 at density 1,
      // and the offset is 9 and the width 12 at density 2.
      EXPECT_DOUBLE_EQ(d->offsetX, dc.inkX - margin) << what;
      EXPECT_DOUBLE_EQ(d->offsetY, dc.inkY - margin) << what;
      EXPECT_DOUBLE_EQ(d->width, dc.inkW + 2 * margin) << what;
      EXPECT_DOUBLE_EQ(d->height, dc.inkH + 2 * margin) << what;
      ASSERT_NE(d->page, nullptr);
      EXPECT_EQ(d->page->density(), density);
      // The region is in device pixels, with two on each side. Ink 10 units wide gives 14 pixels
      // at density 1 and 24 at density 2, which is the logical width times the density.
      EXPECT_EQ(d->region.w, int(dc.inkW * density) + 4) << what;
      EXPECT_EQ(d->region.h, int(dc.inkH * density) + 4) << what;
      // What the drawing measures is its ink, whichever pages are loaded.
      rt::Rect b = d->bounds();
      // bounds() must take the margin off again. Otherwise the same drawing would measure 14 units
      // at density 1 and 12 at density 2, and layout would change with the pages loaded.
      EXPECT_DOUBLE_EQ(b.x, dc.inkX) << what;
      EXPECT_DOUBLE_EQ(b.y, dc.inkY) << what;
      EXPECT_DOUBLE_EQ(b.width, dc.inkW) << what;
      EXPECT_DOUBLE_EQ(b.height, dc.inkH) << what;
    }
  EXPECT_EQ(lib_->drawing("shapes.svg#none-such"), nullptr);
}

TEST_F(CompiledLibrary, DrawingPixelsAreInTheirRegionAtEveryDensity) {
  for (int density : {1, 2}) {
    SCOPED_TRACE(std::to_string(density) + "x");
    const rt::DrawingDef* d = at(density).drawing("shapes.svg#red");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->page, nullptr);
    const rt::BitmapData& page = d->page->bitmap();
    EXPECT_EQ(page.density(), density);
    // Takes coordinates from the region's top left corner, in device pixels. rawPixel gives the
    // stored, premultiplied value.
    auto px = [&](int x, int y) { return page.rawPixel(d->region.x + x, d->region.y + y); };
    // Two transparent pixels of margin, then 10 units square of opaque red, edges sharp: the
    // drawing is rasterised at this density, not scaled from another.
    const int n = 10 * density;
    // The region is n + 4 pixels on a side, 14 at density 1 and 24 at density 2. This walks its
    // two top rows and its outermost left and right columns.
    for (int i = 0; i < n + 4; ++i) {
      EXPECT_EQ(px(i, 0), 0u);
      EXPECT_EQ(px(i, 1), 0u);
      EXPECT_EQ(px(0, i), 0u);
      EXPECT_EQ(px(n + 3, i), 0u);
    }
    // The ink fills pixels 2 to n + 1 in both directions, 2 to 21 at density 2. The match is
    // exact, so a blurred edge from scaling would fail here.
    for (int y = 2; y < n + 2; ++y)
      for (int x = 2; x < n + 2; ++x) ASSERT_EQ(px(x, y), 0xFFFF0000u) << x << "," << y;
    // Other drawings hold their own colours.
    const rt::DrawingDef* moved = at(density).drawing("shapes.svg#moved");
    // Ink starts at pixel 2, so pixel 3 lies one inside the edge. At density 1 the 4 by 6 drawing
    // covers columns 2 to 5 and rows 2 to 7, so the sample stays within it at both densities.
    EXPECT_EQ(moved->page->bitmap().rawPixel(moved->region.x + 3, moved->region.y + 3), 0xFF0000FFu);
    const rt::DrawingDef* faded = at(density).drawing("shapes.svg#faded");
    ASSERT_TRUE(faded && faded->page);
    // Half opacity gives an alpha near 128. The stored colour is multiplied by alpha, so red is
    // near 128 as well and not 255, while green and blue stay 0.
    uint32_t half = faded->page->bitmap().rawPixel(faded->region.x + faded->region.w / 2, faded->region.y + faded->region.h / 2);
    EXPECT_NEAR(int(half >> 24), 128, 2);
    EXPECT_NEAR(int((half >> 16) & 0xFF), 128, 2);  // premultiplied
    EXPECT_EQ(half & 0xFFFF, 0u);
    // A drawing with no ink has nothing to show.
    const rt::DrawingDef* none = at(density).drawing("shapes.svg#nothing");
    ASSERT_NE(none, nullptr);
    // The drawing is still found by its id. An empty region and a null page mark it as having no
    // ink, so code must test the page before using it.
    EXPECT_EQ(none->region.w * none->region.h, 0);
    EXPECT_EQ(none->page, nullptr);
  }
}

// Drawings placed just by clips marked drawnOnce are kept apart from the rest. One ordinary use is
// enough to put a drawing on an ordinary page, which keeps the mark true for everything on a
// drawnOnce page.
TEST_F(CompiledLibrary, DrawingsOnlyDrawnOnceClipsPlaceGoOnPagesOfTheirOwn) {
  for (int density : {1, 2}) {
    SCOPED_TRACE(std::to_string(density) + "x");
    const rt::DrawingDef* sea = at(density).drawing("backdrop.svg#sea");
    ASSERT_TRUE(sea && sea->page);
    EXPECT_TRUE(sea->page->drawnOnce());
    // The square is placed by an ordinary clip too, so it stays on an ordinary page.
    for (const char* id : {"plain.svg#sq", "shapes.svg#red", "shapes.svg#dot"}) {
      const rt::DrawingDef* d = at(density).drawing(id);
      ASSERT_TRUE(d && d->page) << id;
      EXPECT_FALSE(d->page->drawnOnce()) << id;
      EXPECT_NE(d->page, sea->page) << id;
    }
  }
}

TEST_F(CompiledLibrary, GlyphMetricsAreSaneAndTheSameAtEveryDensity) {
  for (int density : {1, 2}) {
    SCOPED_TRACE(std::to_string(density) + "x");
    const rt::FontFaceDef* f = at(density).font("Comic Neue", 20, true);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->family, "Comic Neue");
    EXPECT_TRUE(f->bold);
    EXPECT_EQ(f->size, 20);
    EXPECT_GT(f->ascent, 10);
    EXPECT_LT(f->ascent, 25);
    EXPECT_GT(f->descent, 1);
    EXPECT_LT(f->descent, 10);
    // The line must hold at least the ascent and the descent. The small allowance is for rounding
    // in the stored numbers.
    EXPECT_GE(f->lineHeight, f->ascent + f->descent - 0.01);
    EXPECT_LT(f->lineHeight, 40);
    ASSERT_NE(f->page, nullptr);
    EXPECT_EQ(f->page->density(), density);
    // The printable ASCII characters from space to tilde. It asserts, because glyphs.at below
    // throws for a character that is absent.
    for (uint32_t cp = 0x20; cp <= 0x7E; ++cp) ASSERT_TRUE(f->glyphs.count(cp)) << "no glyph " << cp;
    ASSERT_TRUE(f->glyphs.count(0xE9));  // é
    const rt::GlyphDef& A = f->glyphs.at('A');
    const rt::GlyphDef& g = f->glyphs.at('g');
    const rt::GlyphDef& dot = f->glyphs.at('.');
    const rt::GlyphDef& space = f->glyphs.at(' ');
    EXPECT_GT(A.advance, 5);
    EXPECT_LT(A.advance, 20);
    EXPECT_GT(space.advance, 2);
    // A space moves the pen but has no ink, so its region is empty while its advance is not.
    EXPECT_EQ(space.region.w * space.region.h, 0);
    // 'A' stands on the baseline and rises about the ascent; 'g' hangs below it; '.' sits on it.
    const double k = density;
    // Offsets are measured from the baseline with y growing downwards, so a glyph that rises above
    // it has a negative offsetY.
    EXPECT_LT(A.offsetY, -10);
    // (within the region's margin and the antialiased fringe, two device pixels)
    EXPECT_NEAR(A.offsetY + A.region.h / k, 0, 0.5 + 2 / k);
    EXPECT_GT(g.offsetY + g.region.h / k, 2);
    EXPECT_GT(dot.offsetY, -5);
    EXPECT_LT(dot.region.w, A.region.w);
    // White, premultiplied: every pixel has r = g = b = a, and the glyph's core is opaque.
    const rt::BitmapData& page = f->page->bitmap();
    int opaque = 0;
    for (int y = 0; y < A.region.h; ++y)
      for (int x = 0; x < A.region.w; ++x) {
        uint32_t p = page.rawPixel(A.region.x + x, A.region.y + y);
        uint32_t a = p >> 24;
        // Glyphs are stored as white multiplied by alpha, so a colour channel equals the alpha.
        // One step either way is allowed for rounding.
        ASSERT_NEAR(int((p >> 16) & 0xFF), int(a), 1);
        ASSERT_NEAR(int(p & 0xFF), int(a), 1);
        opaque += a == 255;
      }
    // The pixel count grows with the square of the density, so the threshold does too: more than 4
    // at density 1 and more than 16 at density 2.
    EXPECT_GT(opaque, 4 * density * density);
    // Unused faces are not rasterised; an unknown family has none.
    EXPECT_EQ(at(density).font("No Such Family", 20, false), nullptr);
  }
  // Text lays out the same whichever pages are loaded: the metrics and advances are one set.
  const rt::FontFaceDef* one = lib_->font("Comic Neue", 20, true);
  const rt::FontFaceDef* two = lib2_->font("Comic Neue", 20, true);
  ASSERT_TRUE(one && two);
  // Compared exactly, with no tolerance: even a small difference could add up along a line and
  // break text at another word on one of the densities.
  EXPECT_EQ(one->ascent, two->ascent);
  EXPECT_EQ(one->descent, two->descent);
  EXPECT_EQ(one->lineHeight, two->lineHeight);
  // With equal counts, and at() throwing on an absent character, the loop below also shows that
  // both faces hold the same characters.
  ASSERT_EQ(one->glyphs.size(), two->glyphs.size());
  for (auto& [cp, g] : one->glyphs) EXPECT_EQ(g.advance, two->glyphs.at(cp).advance) << cp;
}

// --- Library::load on broken output: a reason, never a crash, and nothing half loaded. ---

struct LoadFault {
  const char* what;
  // Receives a copy of the good library's JSON and the folder holding a copy of its files, and may
  // spoil either one.
  std::function<void(json&, const fs::path& dir)> breakIt;
  const char* reason;  // part of the error
};

// Index of the first page (or drawing place, or face place) at density 1, the density loaded here.
size_t firstAt1(const json& list) {
  // The list mixes entries of several densities, so the first entry need not belong to density 1.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]["density"] == 1) return i;
  // There is no index to return. The exception makes the test fail, where a made-up index would
  // put the fault in the wrong entry.
  throw std::runtime_error("nothing at density 1");
}

TEST(LibraryLoad, FailsWithAReasonOnMissingOrMalformedParts) {
  testpaths::TempDir good;
  ASSERT_EQ(artc("--in good --out '" + good.path().string() + "'").status, 0);
  json lib = json::parse(testpaths::readFile(good.path() / "library.json"));
  // These helpers return references into the JSON they are given, so an assignment changes it in
  // place. Without the explicit return type they would return a copy and the fault would be lost.
  auto page1 = [](json& j) -> json& { return j["pages"][firstAt1(j["pages"])]; };
  auto place1 = [](json& j) -> json& { return j["drawings"][0]["at"][firstAt1(j["drawings"][0]["at"])]; };
  auto face1 = [](json& j) -> json& { return j["fonts"][0]["at"][firstAt1(j["fonts"][0]["at"])]; };
  // Each row makes one change to good output and gives a part of the expected error. The row that
  // puts a drawing on page 0 relies on the first page in the list not being of density 1.
  std::vector<LoadFault> faults = {
      {"no library", [](json&, const fs::path& d) { fs::remove(d / "library.json"); }, "library.json"},
      {"not JSON", [](json&, const fs::path& d) { std::ofstream(d / "library.json") << "{\"format\": 2,"; }, "malformed"},
      {"missing page", [&](json& j, const fs::path& d) { fs::remove(d / page1(j)["file"].get<std::string>()); }, "cannot open"},
      {"page not a PNG", [&](json& j, const fs::path& d) { std::ofstream(d / page1(j)["file"].get<std::string>()) << "GIF89a"; }, "not a PNG"},
      {"page of another size", [&](json& j, const fs::path&) { page1(j)["size"] = {7, 7}; }, "pixels, not 7 x 7"},
      {"page outside the folder", [&](json& j, const fs::path&) { page1(j)["file"] = "../elsewhere.png"; }, "not a file in this folder"},
      {"unknown format", [](json& j, const fs::path&) { j["format"] = 99; }, "format"},
      {"density not offered", [](json& j, const fs::path&) { j["densities"] = {2}; }, "no pages at density 1 (the art has 2)"},
      {"no clips", [](json& j, const fs::path&) { j.erase("clips"); }, "clips"},
      {"region outside its page", [&](json& j, const fs::path&) { place1(j)["region"] = {0, 0, 5000, 10}; }, "outside its page"},
      {"drawing on no page", [&](json& j, const fs::path&) { place1(j)["page"] = 70; }, "names no page"},
      {"drawing on a page of another density", [&](json& j, const fs::path&) { place1(j)["page"] = 0; }, "another density"},
      {"drawing with no place at the density", [&](json& j, const fs::path&) { place1(j)["density"] = 3; }, "no place at density 1"},
      {"placement of no instance", [](json& j, const fs::path&) { j["clips"]["Anim"]["frames"][0]["place"][0]["i"] = 99; }, "places no instance"},
      {"instance of no drawing", [](json& j, const fs::path&) { j["clips"]["Anim"]["instances"][0]["drawing"] = 99; }, "names no drawing"},
      {"unknown clip placed", [](json& j, const fs::path&) { j["clips"].erase("Anim/spark"); }, "unknown clip \"Anim/spark\""},
      {"clip inside itself", [](json& j, const fs::path&) { j["clips"]["Anim/spark"]["instances"].push_back({{"kind", "clip"}, {"symbol", "Anim"}}); }, "contains itself"},
      {"wrong type", [](json& j, const fs::path&) { j["clips"]["Anim"]["frames"][2]["place"][0]["x"] = "left"; }, "not a number"},
      {"bad glyph", [](json& j, const fs::path&) { j["fonts"][0]["glyphs"][0] = {65}; }, "glyph"},
      {"bad glyph box", [&](json& j, const fs::path&) { face1(j)["boxes"][0] = {0, 0, 1}; }, "glyph box"},
      {"glyph boxes and glyphs disagree", [&](json& j, const fs::path&) { face1(j)["boxes"].erase(0); }, "glyph boxes for"},
      {"goto to no frame", [](json& j, const fs::path&) { j["clips"]["Anim"]["frames"][4]["actions"][0]["frame"] = 11; }, "goto to no frame"},
  };
  for (auto& f : faults) {
    testpaths::TempDir dir;
    // Each fault gets a fresh copy of the files and of the JSON, so that faults do not pile up and
    // hide one another.
    fs::copy(good.path(), dir.path(), fs::copy_options::recursive);
    json j = lib;
    f.breakIt(j, dir.path());
    // Written back only when the JSON was changed. The rows that delete library.json or fill it
    // with broken text leave the JSON alone, and writing it here would undo their fault.
    if (j != lib) std::ofstream(dir.path() / "library.json", std::ios::trunc) << j.dump();
    rt::Library l;
    std::string err;
    EXPECT_FALSE(l.load(dir.path().string(), &err)) << f.what;
    EXPECT_NE(err.find(f.reason), std::string::npos) << f.what << ": " << err;
    // A failed load must leave the library empty. Anim is present in most of the spoiled files, so
    // finding it here would mean that part of the data had been kept.
    EXPECT_FALSE(l.loaded()) << f.what;
    EXPECT_EQ(l.clip("Anim"), nullptr) << f.what;
  }
}

// --- Preview ---

std::shared_ptr<rt::BitmapData> preview(const std::string& clipAtFrame, double scale, ArtcRun* run) {
  static testpaths::TempDir dir;
  // The file name is a hash of the clip, frame and scale, since a clip name such as Anim/spark
  // holds a slash and cannot be a file name. Asking for the same picture again uses the same file.
  fs::path png = dir.path() / (std::to_string(std::hash<std::string>{}(clipAtFrame + std::to_string(scale))) + ".png");
  *run = artc("--in good --preview '" + clipAtFrame + "' --preview-out '" + png.string() + "' --preview-scale " + std::to_string(scale));
  // On failure the caller gets null and finds the status and the message in run.
  if (run->status != 0) return nullptr;
  return rt::BitmapData::loadPng(png.string());
}

// Bounding box of the pixels matching `pred`, in device pixels: {x0, y0, x1, y1}, x0 > x1 when none.
std::array<int, 4> inkOf(const rt::BitmapData& img, const std::function<bool(uint32_t)>& pred) {
  // Starts inside out, with the minimum at the image size and the maximum at -1. The first match
  // sets all four numbers, and with no match x0 stays above x1. Both ends are inclusive, so a
  // width is x1 - x0 + 1.
  std::array<int, 4> box{img.width(), img.height(), -1, -1};
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (pred(img.getPixel32(x, y))) box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
  return box;
}
bool isRed(uint32_t p) { return p == 0xFFFF0000u; }
// The limits are loose so that outline pixels blended at the edges still count. isRed is exact,
// which leaves blended edges out of its box.
bool isMagenta(uint32_t p) { return (p >> 24) > 100 && ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) > 200; }

TEST(ArtcPreview, DrawsDrawingsAndRectOutlinesAtTheirPlaces) {
  // Swatch: the red square at user (10, 10)-(20, 20) and an invisible rect at (-20, -20)-(-10, -10).
  for (int scale : {1, 3}) {
    ArtcRun r;
    auto img = preview("Swatch", scale, &r);
    ASSERT_NE(img, nullptr) << r.output;
    auto red = inkOf(*img, isRed);
    auto rect = inkOf(*img, isMagenta);
    ASSERT_LE(red[0], red[2]) << "no red at scale " << scale;
    ASSERT_LE(rect[0], rect[2]) << "no outline at scale " << scale;
    EXPECT_NEAR(red[2] - red[0] + 1, 10 * scale, 1) << scale;
    EXPECT_NEAR(red[3] - red[1] + 1, 10 * scale, 1) << scale;
    // The square's left edge is at 10 and the rectangle's at -20, so they lie 30 units apart: 30
    // pixels at scale 1 and 90 at scale 3. Comparing the two makes the result independent of the
    // crop.
    EXPECT_NEAR(red[0] - rect[0], 30 * scale, 1.5) << scale;
    EXPECT_NEAR(red[1] - rect[1], 30 * scale, 1.5) << scale;
    // An outline, not a fill: the rect's middle is empty.
    EXPECT_EQ(img->getPixel32((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2) >> 24, 0u);
    // Cropped to the ink with a small border.
    EXPECT_LE(rect[0], 6);
    // The red square is the rightmost ink. The last column is width - 1, so at most six columns
    // may follow the square.
    EXPECT_GE(red[2], img->width() - 7);
  }
}

TEST(ArtcPreview, CropsTightlyAroundGroupOpacity) {
  // Faded: a half-transparent square at (10, 10)-(20, 20); with the origin cross (8 px arms) and
  // the 4-pixel border, 56 pixels at scale 2.
  ArtcRun r;
  auto img = preview("Faded", 2, &r);
  ASSERT_NE(img, nullptr) << r.output;
  // At scale 2 the ink runs from -8, the end of the cross's arm, to 40, the square's far edge.
  // That is 48 pixels, and the border adds 4 on each side.
  EXPECT_NEAR(img->width(), 56, 2);
  EXPECT_NEAR(img->height(), 56, 2);
  // getPixel32 gives the colour without the alpha multiplied in, so half-transparent red still has
  // a full red channel. Compare the rawPixel test above, where red is near 128.
  auto faded = inkOf(*img, [](uint32_t p) { return (p & 0xFFFFFF) == 0xFF0000 && std::abs(int(p >> 24) - 128) <= 2; });
  ASSERT_LE(faded[0], faded[2]);
  EXPECT_NEAR(faded[2] - faded[0] + 1, 20, 1);
}

TEST(ArtcPreview, FramesByNumberAndLabelAndTheirFaults) {
  ArtcRun r;
  auto samePixels = [](const rt::BitmapData& a, const rt::BitmapData& b) {
    // The sizes must be compared first: std::equal takes its length from the first image and would
    // read past the end of a smaller second one.
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    return std::equal(a.pixels(), a.pixels() + size_t(a.pixelWidth()) * size_t(a.pixelHeight()), b.pixels());
  };
  auto isBlue = [](uint32_t p) { return p == 0xFF0000FFu; };
  // The labels "start" and "end" stand on frames 1 and 10, so each pair should give the same
  // picture. The run result is reused, so afterwards it describes just the latest preview.
  auto first = preview("Anim@1", 2, &r), start = preview("Anim@start", 2, &r);
  auto last = preview("Anim@10", 2, &r), end = preview("Anim@end", 2, &r);
  ASSERT_TRUE(first && start && last && end) << r.output;
  EXPECT_TRUE(samePixels(*first, *start));
  EXPECT_TRUE(samePixels(*last, *end));
  // The blue drawing replaces "swap" from frame 3 on.
  auto blueFirst = inkOf(*first, isBlue), blueLast = inkOf(*last, isBlue);
  // An inverted box means that no pixel matched: frame 1 has no blue yet.
  EXPECT_GT(blueFirst[0], blueFirst[2]);
  ASSERT_LE(blueLast[0], blueLast[2]);
  EXPECT_NEAR(blueLast[2] - blueLast[0] + 1, 8, 1);  // 4 units wide at scale 2
  // Anim has frames 1 to 10, so 0 and 11 lie just outside on either side. These are faults in what
  // was asked for, not in the form of the command, hence status 1 and not 2.
  for (const char* bad : {"Nobody", "Anim@11", "Anim@0", "Anim@nolabel"}) {
    EXPECT_EQ(preview(bad, 2, &r), nullptr) << bad;
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_NE(r.output.find("artc: "), std::string::npos) << bad;
  }
}

TEST(ArtcCheck, DrawingWithNoInkIsAWarningNotAFault) {
  ArtcRun r = artc("--in good --check");
  EXPECT_EQ(r.status, 0) << r.output;
  // The warning names the file, clip and frame as a fault does, but the status stays 0, so empty
  // drawings do not stop a build.
  EXPECT_NE(r.output.find("artc: warning: good/clips/anim.json: clip \"Anim\": frame 2: drawing \"shapes.svg#nothing\" has no ink"),
            std::string::npos)
      << r.output;
}

TEST(ArtcCheck, ValidArtPassesAndWritesNothing) {
  testpaths::TempDir art;
  fs::copy(testpaths::fixtures() / "artc/good", art.path(), fs::copy_options::recursive);
  // Lists the paths in the whole tree, so a file added or removed in any subfolder shows up. The
  // contents are not compared.
  auto files = [&] {
    std::set<fs::path> s;
    for (auto& e : fs::recursive_directory_iterator(art.path())) s.insert(e.path());
    return s;
  };
  auto before = files();
  // The check runs on a copy, so anything it wrote beside the art would appear in the second
  // listing and not in the shared fixture.
  ArtcRun r = artc("--in '" + art.path().string() + "' --check");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("is valid"), std::string::npos);
  EXPECT_EQ(files(), before);
}

}  // namespace
