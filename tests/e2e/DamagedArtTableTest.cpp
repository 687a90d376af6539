// The game's own art, damaged in each way an install or a hand edit can damage it, given to the
// real binary: every case is refused at start with exit status 2 and one line naming the file and
// what is wrong; none crashes, none plays blank. The sanitizer build runs the same table.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/OggFixture.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A copy of the built art in a fresh folder: library.json and the sounds as real files (they are
// what the cases change), the pages as links to the build's.
struct ArtCopy {
  // Declared before `art`, because members are built in the order they stand here and `art` takes
  // its value from `dir.path()`.
  testpaths::TempDir dir;
  fs::path art = dir.path() / "art";
  // A link is enough for a page: a case that removes one deletes the link in this folder and
  // leaves the build's own file, which other cases still need, where it was.
  ArtCopy() {
    // Makes `art` and `art/sounds` in one call; the links and copies below need both folders to
    // exist.
    fs::create_directories(art / "sounds");
    for (auto& e : fs::directory_iterator(testpaths::artDir()))
      if (e.path().extension() == ".png") fs::create_symlink(e.path(), art / e.path().filename());
    fs::copy_file(testpaths::artDir() / "library.json", art / "library.json");
    for (auto& e : fs::directory_iterator(testpaths::artDir() / "sounds"))
      fs::copy_file(e.path(), art / "sounds" / e.path().filename());
  }
  // Parses the copy on disk afresh at each call, so a case changes its own tree in memory and
  // nothing reaches the file before `write`.
  json library() const { return json::parse(testpaths::readFile(art / "library.json")); }
  void write(const json& j) const { testpaths::writeFile(art / "library.json", j.dump()); }
  // Runs the real binary with its art folder pointed at this copy. The save folder lies in the
  // same temporary folder, so no case meets a record left by another, and 40 ticks with a fixed
  // seed are enough to pass the loading where damage is refused.
  testproc::Result start() const {
    return testproc::run(testproc::drubbleBinary(),
                         {"--headless", "--bot", "--seed", "7", "--ticks", "40", "--save-dir", (dir.path() / "save").string()},
                         {"DRUBBLE_ART_DIR=" + art.string()});
  }
};

// Every placement of every frame of the clips (all of them when `only` is empty).
void eachPlacement(json& j, const std::function<void(json&, size_t)>& f, const std::string& only = "") {
  // The count runs on across frames and clips instead of starting again in each, so a callback
  // that tests `i % 2` alternates over the whole library.
  size_t n = 0;
  // `c`, `frame` and `p` refer into `j`, so what the callback assigns changes the caller's tree in
  // place.
  for (auto& [name, c] : j["clips"].items())
    if (only.empty() || name == only)
      for (auto& frame : c["frames"])
        for (auto& p : frame["place"]) f(p, n++);
}

// One row of the table. `damage` may edit the parsed library, which the test then writes back, or
// change files of the copy directly. A row that writes library.json itself must set the JSON to
// null, or the test would write the tree over its text.
struct Case {
  const char* what;
  std::function<void(json&, const ArtCopy&)> damage;
  const char* file;  // the file the line names
  const char* says;  // what it says is wrong
};

// The table is built on the first call and kept, so the row numbers handed out as test parameters
// and the rows looked up later come from the same list.
const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"every placement at +-1e308",
       [](json& j, const ArtCopy&) {
         // Even placements get (-1e308, 1e308) and odd ones (1e308, -1e308). Each number still
         // fits a double, whose largest is about 1.8e308, but the distance between two neighbours,
         // 2e308, does not.
         eachPlacement(j, [](json& p, size_t i) { p["x"] = i % 2 ? 1e308 : -1e308, p["y"] = i % 2 ? -1e308 : 1e308; });
       },
       "library.json", "outside -100000 to 100000"},
      {"every drawing's ink at 1e308",
       [](json& j, const ArtCopy&) {
         for (auto& d : j["drawings"]) d["ink"] = {1e308, 1e308, 1e308, 1e308};
       },
       "library.json", ".ink is 1e+308"},
      {"a number past the largest double",
       [](json& j, const ArtCopy& a) {
         // A double cannot hold 1e400, so the tree carries a marker string and the number is put
         // into the dumped text instead.
         eachPlacement(j, [](json& p, size_t) { p["x"] = "HUGE"; }, "Coin");
         std::string text = j.dump();
         // The quotes belong to the search text, so that 1e400 lands as a bare number and not as a
         // string. Just the first marker is replaced; the parser meets it before the markers that
         // remain.
         const std::string from = "\"HUGE\"";
         text.replace(text.find(from), from.size(), "1e400");
         testpaths::writeFile(a.art / "library.json", text);
         j = nullptr;
       },
       "library.json", "number overflow"},
      {"every scaleX at 1e-308",
       [](json& j, const ArtCopy&) { eachPlacement(j, [](json& p, size_t) { p["scaleX"] = 1e-308; }); }, "library.json",
       "scaleX is 1e-308, too near 0"},
      {"a scale of 1e6", [](json& j, const ArtCopy&) { eachPlacement(j, [](json& p, size_t) { p["scaleY"] = 1e6; }, "Coin"); },
       "library.json", "scaleY is 1e+06, outside"},
      {"an alpha of 2", [](json& j, const ArtCopy&) { eachPlacement(j, [](json& p, size_t) { p["alpha"] = 2; }, "Coin"); },
       "library.json", "alpha is 2, outside 0 to 1"},
      {"a font of size -3", [](json& j, const ArtCopy&) { j["fonts"][0]["size"] = -3; }, "library.json", ".size is -3"},
      {"a chain of clips 100,000 deep under the root",
       [](json& j, const ArtCopy&) {
         // Deep0 holds Deep1, and so on to Deep99999, which holds nothing. The chain therefore
         // ends, and it is the depth that must be refused, not a cycle. A loader that followed it
         // by plain recursion could run out of stack.
         const int n = 100000;
         for (int k = 0; k < n; ++k) {
           // The smallest clip these cases use: no labels, no instances and one frame that places
           // nothing. Instances and their placements are added to it in pairs, `i` being the
           // instance's position in the list.
           json clip = {{"labels", json::array()}, {"instances", json::array()}, {"frames", {{{"place", json::array()}}}}};
           if (k + 1 < n) {
             clip["instances"].push_back({{"kind", "clip"}, {"symbol", "Deep" + std::to_string(k + 1)}});
             clip["frames"][0]["place"].push_back({{"i", 0}});
           }
           j["clips"]["Deep" + std::to_string(k)] = clip;
         }
         // Hangs the chain under Root, so it is reached from the clip the game starts with.
         j["clips"]["Root"]["instances"].push_back({{"kind", "clip"}, {"symbol", "Deep0"}, {"name", "deep"}});
       },
       "library.json", "nests clips more than 32 deep"},
      {"clips that place a hundred of each other, four deep",
       [](json& j, const ArtCopy&) {
         // Wide0 places 100 of Wide1, those 10,000 of Wide2, those 1,000,000 of Wide3, and those
         // 100,000,000 rectangles. The file lists just 400 instances and the nesting stays far
         // below 32, so the count of objects is what must stop it.
         for (int k = 0; k < 4; ++k) {
           json clip = {{"labels", json::array()}, {"instances", json::array()}, {"frames", {{{"place", json::array()}}}}};
           for (int i = 0; i < 100; ++i) {
             if (k < 3) clip["instances"].push_back({{"kind", "clip"}, {"symbol", "Wide" + std::to_string(k + 1)}});
             else clip["instances"].push_back({{"kind", "rect"}, {"box", {0, 0, 1, 1}}});
             clip["frames"][0]["place"].push_back({{"i", i}});
           }
           j["clips"]["Wide" + std::to_string(k)] = clip;
         }
       },
       "library.json", "makes more than 250000 objects"},
      {"a clip that contains itself",
       [](json& j, const ArtCopy&) {
         // The shortest possible cycle. The expected message names the clip, so the cycle has to
         // be told apart from nesting that is merely too deep.
         j["clips"]["Coin"]["instances"].push_back({{"kind", "clip"}, {"symbol", "Coin"}});
       },
       "library.json", "clip \"Coin\" contains itself"},
      {"every instance renamed",
       [](json& j, const ArtCopy&) {
         // Instances without a name are passed over: reading `name` from one would add a null, and
         // taking a string from null throws.
         for (auto& [name, c] : j["clips"].items())
           for (auto& i : c["instances"])
             if (i.contains("name")) i["name"] = i["name"].get<std::string>() + "X";
       },
       "library.json", "clip \"Root\" has no instance \"transition\" on its frame \"menu\""},
      {"no classes",
       [](json& j, const ArtCopy&) {
         for (auto& [name, c] : j["clips"].items()) c.erase("class");
       },
       "library.json", "is not of class"},
      {"one frame a clip",
       [](json& j, const ArtCopy&) {
         // Leaves each clip its first frame. Labels are pairs of name and frame number counted
         // from 1, so those with number 1 stay and the rest go; none is left pointing past the
         // end, and the absent "menu" is what gets reported.
         for (auto& [name, c] : j["clips"].items()) {
           c["frames"] = json::array({c["frames"][0]});
           c["frames"][0].erase("actions");
           json kept = json::array();
           for (auto& l : c["labels"])
             if (l[1] == 1) kept.push_back(l);
           c["labels"] = kept;
         }
       },
       "library.json", "clip \"Root\" has no label \"menu\""},
      {"a clip's name that breaks the line and moves the cursor",
       [](json& j, const ArtCopy&) {
         // The name holds a newline and an escape sequence that clears a terminal. In the expected
         // text both control characters have become question marks and the printable rest, [2J,
         // stays. A raw newline would also fail the check for a single line.
         j["clips"]["Coin"]["instances"].push_back({{"kind", "clip"}, {"symbol", "Gone\n\x1b[2J"}});
       },
       "library.json", "places the unknown clip \"Gone??[2J\""},
      {"the angler fish gone", [](json& j, const ArtCopy&) { j["clips"].erase("AnglerFishClip"); }, "library.json",
       "no clip \"AnglerFishClip\""},
      {"the transition too short",
       [](json& j, const ArtCopy&) {
         // Erases from the eleventh frame on, which leaves the 10 the message counts.
         auto& f = j["clips"]["Transitioner"]["frames"];
         f.erase(f.begin() + 10, f.end());
       },
       "library.json", "clip \"Transitioner\" has 10 frames, not the 17 or more it needs"},
      {"a shop item's price not a text field",
       [](json& j, const ArtCopy&) {
         // The new rectangle keeps the name "price", so a lookup by name still finds it and its
         // kind is the one thing wrong. `value` gives an empty name for instances that have none,
         // without adding the key.
         for (auto& [name, c] : j["clips"].items())
           for (auto& i : c["instances"])
             if (i.value("name", "") == "price" && i["kind"] == "text") i = {{"kind", "rect"}, {"name", "price"}, {"box", {0, 0, 1, 1}}};
       },
       "library.json", "\"_1/priceContainer/price\" is not a text field"},
      {"a page the library gives another size",
       [](json& j, const ArtCopy&) {
         // Changes the first page of density 1 by a single pixel of width; the image stays as
         // built, so the two sizes disagree.
         for (auto& p : j["pages"])
           if (p["density"] == 1) {
             p["size"][0] = p["size"][0].get<int>() + 1;
             break;
           }
       },
       "library.json", "pixels, not"},
      {"a page of more than 64 MB decoded",
       [](json& j, const ArtCopy&) {
         for (auto& p : j["pages"])
           if (p["density"] == 1) {
             // At four bytes a pixel, 8192 by 8192 makes 256 MB. The image itself is small as
             // before, so the size the library states must be refused before it is compared with
             // the picture's.
             p["size"] = {8192, 8192};
             break;
           }
       },
       "library.json", "more than 64 MB decoded"},
      {"a page missing",
       [](json& j, const ArtCopy& a) {
         for (auto& p : j["pages"])
           if (p["density"] == 1) {
             fs::remove(a.art / p["file"].get<std::string>());
             break;
           }
       },
       "library.json", "cannot open"},
      {"library.json over 16 MB",
       [](json& j, const ArtCopy& a) {
         // Blanks after the closing brace are valid JSON, so the length is the sole fault: 16 <<
         // 20 blanks make 16 MB exactly, and the library's own text takes the file over.
         testpaths::writeFile(a.art / "library.json", j.dump() + std::string(16 << 20, ' '));
         j = nullptr;
       },
       "library.json", "more than 16 MB"},
      {"a sound the art plays missing", [](json&, const ArtCopy& a) { fs::remove(a.art / "sounds" / "coin.wav"); },
       "library.json", "plays the sound \"coin\", which sounds/ does not hold"},
      {"a sound of more than 32 MB",
       [](json&, const ArtCopy& a) { fs::resize_file(a.art / "sounds" / "coin.wav", (32u << 20) + 1); }, "library.json",
       "sounds/coin.wav is more than 32 MB"},
      {"the tune's comment header lying about its lengths",
       [](json&, const ArtCopy& a) {
         // The one row whose line must name a file other than library.json: the fault lies inside
         // the sound, and the library that plays it is unchanged.
         const fs::path tune = a.art / "sounds" / "tune1.ogg";
         const std::string text = testpaths::readFile(tune);
         const auto bad = testogg::lyingComments(testogg::Bytes(text.begin(), text.end()));
         testpaths::writeFile(tune, std::string(bad.begin(), bad.end()));
       },
       "tune1.ogg", "the comment count is more than the header holds"},
  };
  return c;
}

// The parameter is a row number of `cases()`; the row's `what` in the failure messages tells which
// one it was.
class DamagedArt : public ::testing::TestWithParam<size_t> {};

TEST_P(DamagedArt, IsRefusedAtStartWithOneLineAndStatus2) {
  const Case& c = cases()[GetParam()];
  ArtCopy copy;
  json j = copy.library();
  c.damage(j, copy);
  // Null means that the row has written library.json itself. Rows that touch just a sound leave
  // `j` whole, and writing it back changes nothing in its content.
  if (!j.is_null()) copy.write(j);
  const auto r = copy.start();
  // Status 2 tells a refusal from a normal end, which is 0, and from a crash.
  EXPECT_EQ(r.status, 2) << c.what << ": " << r.err;
  // Counts line ends, so a message without its final newline fails as well as one of two lines.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
  // `rfind` from position 0 can match at the very start alone, which makes this a test of the
  // prefix.
  EXPECT_EQ(r.err.rfind("drubble: ", 0), 0u) << c.what << ": " << r.err;
  EXPECT_NE(r.err.find(c.file), std::string::npos) << c.what << ": " << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
  EXPECT_TRUE(r.out.empty()) << c.what;
}

// The end of the range is not part of it, so the parameters run from 0 to the last row, and a row
// added to the table is tested without a change here.
INSTANTIATE_TEST_SUITE_P(Table, DamagedArt, ::testing::Range(size_t(0), cases().size()));

// Damage that leaves art the game can still show: it plays, says nothing, exits 0.
TEST(DamagedArt, AWaveScaledToNothingOrTheUntouchedCopyPlays) {
  // The untouched copy shows that the links and copied files start by themselves, so a refusal in
  // the table comes from the damage. The flattened wave shows that a scale of exactly 0 is
  // allowed, while 1e-308 is refused as too near 0.
  for (bool flatten : {false, true}) {
    ArtCopy copy;
    if (flatten) {
      json j = copy.library();
      eachPlacement(j, [](json& p, size_t) { p["scaleY"] = 0; }, "SeaWaveTop");
      copy.write(j);
    }
    const auto r = copy.start();
    EXPECT_EQ(r.status, 0) << flatten << ": " << r.err;
    EXPECT_EQ(r.err, "") << flatten;
  }
}

}  // namespace
