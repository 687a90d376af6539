// The game as `cmake --install` and the Debian package put it on a machine.
// gcc 12 at -O1 misreads std::regex's own state as maybe uninitialised (inside <regex>, which
// gtest brings in first).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <gtest/gtest.h>
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/bitmap/BitmapData.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using testproc::run;

// The desktop entry, its icon and the metainfo file are all looked up under this name, so a rename
// here must go with a rename of the installed files. The package test below spells the same names
// out in full.
const std::string kAppId = "com.drubble.game";

// The value of `key=` in a desktop entry, or empty.
std::string desktopValue(const std::string& text, const std::string& key) {
  std::smatch m;
  // The key has to stand at the start of the text or right after a newline, so asking for "Exec"
  // does not pick up a "TryExec=" line. In "Name=x\nExec=drubble\n" group 2 is "drubble". The
  // first match wins, and the key goes into the pattern unescaped, so it must hold no regex
  // characters.
  if (std::regex_search(text, m, std::regex("(^|\n)" + key + "=([^\n]*)"))) return m[2];
  return {};
}

// Runs in a folder of its own, so nothing is found through the working folder.
class InFolder {
 public:
  // The old folder is saved before the change, and the destructor goes back to it. The working
  // folder belongs to the whole process, so relative paths mean something else while this object
  // lives.
  explicit InFolder(const fs::path& p) : old_(fs::current_path()) { fs::current_path(p); }
  ~InFolder() { fs::current_path(old_); }
 private:
  fs::path old_;
};

// Gives each test its own fresh install of the build tree under a temporary folder. The members
// are public because the cases below change the install through an `Installed&`, which protected
// access would refuse even inside a TEST_F.
class Installed : public ::testing::Test {
 public:
  void SetUp() override {
    // The installed game must find its data by itself.
    unsetenv("DRUBBLE_ART_DIR");
    prefix_ = tmp_.path() / "prefix";
    auto r = run(DRUBBLE_TEST_CMAKE, {"--install", testpaths::binaryDir().string(), "--prefix", prefix_.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    settings_ = tmp_.path() / "settings.json";
    // The temporary stream closes at the end of this statement, so the empty object is on disk
    // before a game reads it.
    std::ofstream(settings_) << "{}";
    elsewhere_ = tmp_.path() / "elsewhere";
    fs::create_directories(elsewhere_);
  }

  // Both paths are worked out from prefix_ at each call, so a test that moves the tree only has to
  // reassign prefix_.
  fs::path binary() const { return prefix_ / DRUBBLE_TEST_INSTALL_BINDIR / "drubble"; }
  fs::path share() const { return prefix_ / "share"; }

  // A headless session of 300 ticks with the autopilot; its trace and last picture in `out`.
  testproc::Result play(const fs::path& program, const fs::path& out, std::vector<std::string> env = {}) {
    // Made before the working folder changes. `program` and `out` should be absolute: the game
    // resolves them from elsewhere_, while the test reads the results from its own folder.
    fs::create_directories(out);
    InFolder cd(elsewhere_);
    // The fixed seed and the bot in place of a player let two runs be compared byte for byte. The
    // picture is asked for at tick 300, the same number as the session's length, so the two must
    // be changed together.
    return run(program.string(),
               {"--headless", "--ticks", "300", "--seed", "11", "--bot", "--settings", settings_.string(), "--save-dir",
                (out / "save").string(), "--trace", (out / "trace").string(), "--screenshot",
                "300:" + (out / "end.png").string()},
               env);
  }

  testpaths::TempDir tmp_;
  fs::path prefix_, settings_, elsewhere_;
};

TEST_F(Installed, PlaysFromAnotherFolderAsTheBuildTreeDoes) {
  auto installed = play(binary(), tmp_.path() / "installed");
  ASSERT_EQ(installed.status, 0) << installed.err;
  // Not a word on stderr: a missing sound or glyph page would say so there.
  EXPECT_EQ(installed.err, "");
  auto built = play(testproc::drubbleBinary(), tmp_.path() / "built");
  ASSERT_EQ(built.status, 0) << built.err;
  // Trace and picture are each checked for content first, since two empty results would also
  // compare equal.
  const std::string trace = testpaths::readFile(tmp_.path() / "installed" / "trace");
  EXPECT_NE(trace, "");
  EXPECT_EQ(trace, testpaths::readFile(tmp_.path() / "built" / "trace"));
  const std::string picture = testpaths::readFile(tmp_.path() / "installed" / "end.png");
  ASSERT_NE(picture, "");
  EXPECT_EQ(picture, testpaths::readFile(tmp_.path() / "built" / "end.png"));
  // The 11 in the file name is the seed that play() passes.
  EXPECT_TRUE(fs::exists(tmp_.path() / "installed" / "save" / "drubbleSO_11.json"));
}

TEST_F(Installed, FindsItsDataOnlyWhereItShould) {
  struct Case {
    const char* what;
    // Runs on a complete install just before the game starts, and may repoint prefix_.
    std::function<void(Installed&)> change;
    std::vector<std::string> env;
    int status;
    std::string errorNames;  // a path the error message must name
  };
  const fs::path moved = tmp_.path() / "moved";
  const std::vector<Case> cases = {
      {"the whole tree moved elsewhere", [&](Installed& t) { fs::rename(t.prefix_, moved); t.prefix_ = moved; }, {}, 0, ""},
      {"DRUBBLE_ART_DIR still overrides", [](Installed&) {}, {"DRUBBLE_ART_DIR=/nonexistent/art"}, 1,
       "/nonexistent/art"},
      {"the data folder removed", [](Installed& t) { fs::remove_all(t.share() / "drubble"); }, {}, 1, "share/drubble"},
  };
  // Kept because the first case leaves prefix_ pointing at the moved tree.
  const fs::path original = prefix_;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Case 0 uses the install from SetUp. Afterwards the old tree is removed before prefix_ is
    // reset: after case 0 that deletes "moved", which would otherwise stay behind.
    if (i > 0) {  // every case starts from a fresh install
      fs::remove_all(prefix_);
      prefix_ = original;
      auto r = run(DRUBBLE_TEST_CMAKE, {"--install", testpaths::binaryDir().string(), "--prefix", prefix_.string()});
      ASSERT_EQ(r.status, 0) << r.err;
    }
    c.change(*this);
    // A separate output folder for each case keeps one run's files from passing for another's.
    auto r = play(binary(), tmp_.path() / ("case" + std::to_string(i)), c.env);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    if (!c.errorNames.empty()) {
      EXPECT_NE(r.err.find(c.errorNames), std::string::npos) << c.what << ": " << r.err;
    }
  }
}

TEST_F(Installed, DataIsTheCompiledArtAndSoundsWithoutBuildBookkeeping) {
  const fs::path data = share() / "drubble";
  // With exceptions turned off, a malformed file gives a discarded value, which the next line
  // reports as an ordinary failure.
  auto library = nlohmann::json::parse(testpaths::readFile(data / "library.json"), nullptr, false);
  ASSERT_FALSE(library.is_discarded());
  std::set<std::string> wanted;
  for (auto& page : library["pages"]) wanted.insert(page["file"].get<std::string>());  // atlas and glyph pages, every density
  for (auto& e : fs::directory_iterator(testpaths::artDir() / "sounds"))
    if (e.path().extension() == ".wav" || e.path().extension() == ".ogg")  // effects, and the tune kept compressed
      wanted.insert("sounds/" + e.path().filename().string());
  wanted.insert("library.json");
  wanted.insert("icon.png");
  // Two names are added by hand above, so this asks for at least three pages and sounds and guards
  // against an almost empty list matching an almost empty folder.
  ASSERT_GT(wanted.size(), 4u);
  std::set<std::string> found;
  for (auto& e : fs::recursive_directory_iterator(data))
    if (e.is_regular_file()) found.insert(fs::relative(e.path(), data).string());
  // Set equality works both ways: a file that was not installed fails, and so does a stray one.
  // Folders are not collected, so an empty one goes unnoticed.
  EXPECT_EQ(found, wanted);
}

TEST_F(Installed, DesktopEntryIconsMetainfoAndManualPageAgree) {
  const std::string desktop = testpaths::readFile(share() / "applications" / (kAppId + ".desktop"));
  ASSERT_NE(desktop, "");
  // The entry starts the installed binary by name, through the PATH.
  const std::string exec = desktopValue(desktop, "Exec");
  EXPECT_EQ(exec, binary().filename().string());
  struct stat st {};
  ASSERT_EQ(stat(binary().c_str(), &st), 0);
  // The execute bit for others matters because the player is usually not the user who installed
  // the game.
  EXPECT_TRUE(st.st_mode & S_IXOTH);
  // Its icon is in the hicolor theme at every size, each drawn at that size.
  const std::string icon = desktopValue(desktop, "Icon");
  EXPECT_EQ(icon, kAppId);
  for (int size : {48, 128, 256}) {
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    std::string why;
    auto png = rt::BitmapData::loadPng((share() / "icons/hicolor" / dir / "apps" / (icon + ".png")).string(), 1, &why);
    ASSERT_TRUE(png) << dir << ": " << why;
    EXPECT_EQ(png->pixelWidth(), size);
    EXPECT_EQ(png->pixelHeight(), size);
  }
  EXPECT_NE(testpaths::readFile(share() / "icons/hicolor/scalable/apps" / (icon + ".svg")).find("<svg"), std::string::npos);
  // The metainfo names this entry and this binary, and a screenshot on the web.
  const std::string meta = testpaths::readFile(share() / "metainfo" / (kAppId + ".metainfo.xml"));
  EXPECT_NE(meta.find("<id>" + kAppId + "</id>"), std::string::npos);
  EXPECT_NE(meta.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"), std::string::npos);
  EXPECT_NE(meta.find("<binary>" + exec + "</binary>"), std::string::npos);
  // `[^<]+` keeps the match inside one image element, so an https address and a .png ending from
  // two different elements cannot combine.
  EXPECT_TRUE(std::regex_search(meta, std::regex("<image[^>]*>https://[^<]+\\.png</image>"))) << meta;
  EXPECT_TRUE(fs::exists(share() / "man/man6/drubble.6.gz"));
  EXPECT_TRUE(fs::exists(share() / "doc/drubble/copyright"));
  EXPECT_TRUE(fs::exists(share() / "doc/drubble/changelog.gz"));
}

TEST_F(Installed, SystemCheckersAcceptTheDesktopEntryMetainfoAndManualPage) {
  struct Check {
    const char* tool;
    std::vector<std::string> args;
  };
  const std::vector<Check> checks = {
      {DRUBBLE_TOOL_DESKTOP_FILE_VALIDATE, {(share() / "applications" / (kAppId + ".desktop")).string()}},
      {DRUBBLE_TOOL_APPSTREAMCLI, {"validate", "--no-net", "--pedantic", (share() / "metainfo" / (kAppId + ".metainfo.xml")).string()}},
      // As lintian reads manual pages: groff's warnings on stderr.
      {DRUBBLE_TOOL_MAN, {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", (share() / "man/man6/drubble.6.gz").string()}},
  };
  int ran = 0;
  for (const Check& c : checks) {
    // An empty tool path means that checker is not available. The others still run, and the test
    // is skipped only when none of them did.
    if (std::string(c.tool).empty()) continue;
    ++ran;
    // A fixed locale and width keep the result independent of the terminal and the user's
    // settings, as line-breaking warnings depend on the width.
    auto r = run(c.tool, c.args, {"LC_ALL=C.UTF-8", "MANROFFSEQ=", "MANWIDTH=80"});
    EXPECT_EQ(r.status, 0) << c.tool << "\n" << r.out << r.err;
    // Warnings need not change man's exit status, so its stderr has to be empty as well.
    if (std::string(c.tool) == DRUBBLE_TOOL_MAN) {
      EXPECT_EQ(r.err, "") << "groff warns about the manual page";
    }
  }
  if (ran == 0) GTEST_SKIP() << "desktop-file-validate, appstreamcli and man are not installed";
}

// Options as the game's --help lists them, and as the manual page's OPTIONS section does.
std::set<std::string> helpOptions(const std::string& help) {
  std::set<std::string> out;
  // Only an option that comes first on an indented line counts: "  --save-dir DIR" gives
  // "--save-dir", while one mentioned later in a description is ignored.
  static const std::regex opt(R"((^|\n)\s+(--[a-z][a-z-]*))");
  for (std::sregex_iterator i(help.begin(), help.end(), opt), end; i != end; ++i) out.insert((*i)[2]);
  return out;
}

std::set<std::string> manOptions(const std::string& roff) {
  std::set<std::string> out;
  // The search for the next heading starts one character on, so it does not find the OPTIONS
  // heading again. If OPTIONS is the last section, finish is npos and substr takes the rest.
  auto begin = roff.find(".SH OPTIONS"), finish = roff.find(".SH", begin + 1);
  std::string section = roff.substr(begin, finish - begin);
  // An item's tag is the line after .TP; its options are written \-\-name.
  static const std::regex tag(R"(\.TP\n\.B[IR]? ([^\n]*))");
  // The name may contain backslashes because its inner hyphens are escaped too: `\-\-save\-dir`
  // captures `save\-dir`, which the replacement below turns into "--save-dir".
  static const std::regex opt(R"(\\-\\-([a-z][a-z\\-]*))");
  for (std::sregex_iterator i(section.begin(), section.end(), tag), end; i != end; ++i) {
    // Kept in a variable because the inner iterator points into it. The default-made `end` serves
    // both loops.
    std::string line = (*i)[1];
    for (std::sregex_iterator j(line.begin(), line.end(), opt); j != end; ++j)
      out.insert("--" + std::regex_replace((*j)[1].str(), std::regex(R"(\\-)"), "-"));
  }
  return out;
}

TEST_F(Installed, ManualPageDescribesExactlyTheOptionsTheGameTakes) {
  auto help = run(binary().string(), {"--help"});
  ASSERT_EQ(help.status, 0);
  ASSERT_NE(std::string(DRUBBLE_TOOL_GZIP), "");
  auto page = run(DRUBBLE_TOOL_GZIP, {"-dc", (share() / "man/man6/drubble.6.gz").string()});
  ASSERT_EQ(page.status, 0) << page.err;
  const auto fromHelp = helpOptions(help.out);
  // Without a lower bound, a change in the help's layout could leave both sets empty and still
  // equal.
  ASSERT_GT(fromHelp.size(), 10u) << help.out;
  EXPECT_EQ(manOptions(page.out), fromHelp);
  // The page's version is the game's.
  auto version = run(binary().string(), {"--version"});
  ASSERT_EQ(version.out.rfind("drubble ", 0), 0u);
  // "drubble " is 8 characters long. For "drubble 1.2\n" the newline is at 11, so 3 characters are
  // taken: "1.2".
  const std::string v = version.out.substr(8, version.out.find('\n') - 8);
  EXPECT_NE(page.out.find("\"drubble " + v + "\""), std::string::npos) << page.out.substr(0, 200);
}

TEST(DebianPackage, HasItsDependenciesDocumentsAndNoLintianErrorsOrWarnings) {
  if (!DRUBBLE_TEST_PACKAGED_BUILD) GTEST_SKIP() << "only the release build is packaged";
  if (std::string(DRUBBLE_TOOL_DPKG_DEB).empty() || std::string(DRUBBLE_TOOL_LINTIAN).empty())
    GTEST_SKIP() << "dpkg-deb or lintian is not installed";
  testpaths::TempDir tmp;
  // The package is written to the temporary folder, so the search below cannot pick up one from an
  // earlier build.
  auto made = run(DRUBBLE_TEST_CPACK, {"-G", "DEB", "-B", tmp.path().string(), "--config",
                                       (testpaths::binaryDir() / "CPackConfig.cmake").string()});
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  fs::path deb;
  for (auto& e : fs::directory_iterator(tmp.path()))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_FALSE(deb.empty()) << made.out;

  auto depends = run(DRUBBLE_TOOL_DPKG_DEB, {"-f", deb.string(), "Depends"});
  ASSERT_EQ(depends.status, 0) << depends.err;
  // A substring is enough here, so version bounds after a name do not matter.
  for (const char* lib : {"libsdl2-2.0-0", "libcurl4", "libstdc++6", "libc6"})
    EXPECT_NE(depends.out.find(lib), std::string::npos) << lib << " missing from: " << depends.out;

  auto contents = run(DRUBBLE_TOOL_DPKG_DEB, {"-c", deb.string()});
  ASSERT_EQ(contents.status, 0) << contents.err;
  // Each line of the listing ends with the path. The space before and the newline after make the
  // match exact, so "./usr/games/drubble" is not satisfied by a longer name.
  for (std::string path : {"./usr/games/drubble", "./usr/share/drubble/library.json", "./usr/share/doc/drubble/copyright",
                           "./usr/share/doc/drubble/changelog.gz", "./usr/share/man/man6/drubble.6.gz",
                           "./usr/share/applications/com.drubble.game.desktop",
                           "./usr/share/metainfo/com.drubble.game.metainfo.xml"})
    EXPECT_NE(contents.out.find(" " + path + "\n"), std::string::npos) << path;

  // --fail-on makes warnings count in the exit status as well as errors. The printed tags are then
  // searched separately.
  auto lint = run(DRUBBLE_TOOL_LINTIAN, {"--fail-on", "error,warning", deb.string()});
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
  EXPECT_EQ(lint.out.find("E: "), std::string::npos) << lint.out;
  EXPECT_EQ(lint.out.find("W: "), std::string::npos) << lint.out;
}

}  // namespace
