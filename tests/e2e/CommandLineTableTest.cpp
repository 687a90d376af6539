// The command line given files that are not what they should be: outputs that name the game's own
// files, inputs that are devices, pipes or far too large, places that cannot be written, text
// that would drive the terminal. Each case starts over a save folder with a real record and its
// last good copy, and a failed start must leave both as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "support/RunProcess.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using testproc::drubbleBinary;
using testproc::run;

// The folder a case runs in: the save folder, the user's config folder, and room for other files.
struct Scene {
  testpaths::TempDir tmp;
  fs::path dir() const { return tmp.path(); }
  fs::path save() const { return dir() / "save"; }
  fs::path record() const { return save() / "drubbleSO_11.json"; }
  fs::path lastGood() const { return save() / "drubbleSO_11.last-good.json"; }
  fs::path userSettings() const { return dir() / "config" / "drubble" / "settings.json"; }
  fs::path input() const { return dir() / "in.txt"; }
};

// A record and last good copy as the game writes them.
const std::map<std::string, std::string>& seedFiles() {
  static const std::map<std::string, std::string> files = [] {
    testpaths::TempDir d;
    auto r = run(drubbleBinary(), {"--headless", "--ticks", "40", "--save-dir", (d.path() / "s").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return std::map<std::string, std::string>{
        {"drubbleSO_11.json", testpaths::readFile(d.path() / "s" / "drubbleSO_11.json")},
        {"drubbleSO_11.last-good.json", testpaths::readFile(d.path() / "s" / "drubbleSO_11.last-good.json")}};
  }();
  return files;
}

void sparse(const fs::path& p, uintmax_t size) {
  testpaths::writeFile(p, "{");
  fs::resize_file(p, size);
}

struct Case {
  std::string name;
  std::function<void(const Scene&)> setup;  // may be null
  std::function<std::vector<std::string>(const Scene&)> args;
  int status;
  std::string says;  // a part of what stderr says
  std::function<void(const Scene&)> check = nullptr;
  bool ownArgs = false;  // args are the whole command line, not added to a headless start over the save folder
};

// Where an output option may point that is one of the game's own files, and how the path is made.
struct OwnTarget {
  const char* name;
  std::function<std::string(const Scene&)> path;  // may make a link first
};

const std::vector<OwnTarget>& ownTargets() {
  static const std::vector<OwnTarget> all = {
      {"the record", [](const Scene& s) { return s.record().string(); }},
      {"the last good copy", [](const Scene& s) { return s.lastGood().string(); }},
      {"a damaged copy", [](const Scene& s) {
         testpaths::writeFile(s.save() / "drubbleSO_11.json.damaged-3", "kept");
         return (s.save() / "drubbleSO_11.json.damaged-3").string();
       }},
      {"a damaged copy not made yet", [](const Scene& s) { return (s.save() / "drubbleSO_11.json.damaged-9").string(); }},
      {"the lock", [](const Scene& s) { return (s.save() / "drubble.lock").string(); }},
      {"the last run's recording", [](const Scene& s) {
         testpaths::writeFile(s.save() / "drubble-last-run.rec", "kept");
         return (s.save() / "drubble-last-run.rec").string();
       }},
      {"the best run's recording not made yet", [](const Scene& s) { return (s.save() / "drubble-best-run.rec").string(); }},
      {"a temporary file of a save", [](const Scene& s) { return (s.save() / ".drubbleSO_11.json.tmp-Ab12Cd").string(); }},
      {"the settings file", [](const Scene& s) { return s.userSettings().string(); }},
      {"the --input file", [](const Scene& s) { return s.input().string(); }},
      {"a hard link to the record", [](const Scene& s) {
         fs::create_hard_link(s.record(), s.dir() / "hard.json");
         return (s.dir() / "hard.json").string();
       }},
      {"a link to the last good copy", [](const Scene& s) {
         fs::create_symlink(s.lastGood(), s.dir() / "soft.json");
         return (s.dir() / "soft.json").string();
       }},
      {"a link to where a damaged copy would go", [](const Scene& s) {
         fs::create_symlink(s.save() / "drubbleSO_11.json.damaged-1", s.dir() / "later.json");
         return (s.dir() / "later.json").string();
       }},
      {"the record by a folder link", [](const Scene& s) {
         fs::create_directory_symlink(s.save(), s.dir() / "elsewhere");
         return (s.dir() / "elsewhere" / "drubbleSO_11.json").string();
       }},
  };
  return all;
}

std::vector<std::string> withTick(const std::string& option, const std::string& path) {
  if (option == "--screenshot") return {option, "5:" + path};
  return {option, path};
}

std::vector<Case> cases() {
  std::vector<Case> all;
  // Every output option, each of the game's own files: refused before anything is written.
  for (const char* option : {"--record", "--events-out", "--trace", "--audio-out", "--screenshot"})
    for (const OwnTarget& t : ownTargets())
      all.push_back({std::string(option) + " naming " + t.name, nullptr,
                     [option, &t](const Scene& s) {
                       std::vector<std::string> a = withTick(option, t.path(s));
                       a.insert(a.end(), {"--input", s.input().string()});
                       return a;
                     },
                     2, "which an output never replaces"});
  all.push_back({"--trace naming the --replay file",
                 [](const Scene& s) { fs::copy_file(s.input(), s.dir() / "x.rec"); },
                 [](const Scene& s) {
                   return std::vector<std::string>{"--headless", "--ticks", "5", "--replay", (s.dir() / "x.rec").string(),
                                                   "--trace", (s.dir() / "x.rec").string()};
                 },
                 2, "which an output never replaces", nullptr, true});

  // Input files that are not regular files within their caps: refused with one line, never a hang.
  auto fifo = [](const char* name) {
    return [name](const Scene& s) { ASSERT_EQ(::mkfifo((s.dir() / name).c_str(), 0600), 0); };
  };
  auto named = [](const char* option, const char* name) {
    return [option, name](const Scene& s) { return std::vector<std::string>{option, (s.dir() / name).string()}; };
  };
  all.push_back({"--settings /dev/zero", nullptr, [](const Scene&) { return std::vector<std::string>{"--settings", "/dev/zero"}; },
                 2, "--settings /dev/zero: cannot read /dev/zero: not a regular file"});
  all.push_back({"--settings a named pipe", fifo("p"), named("--settings", "p"), 2, "not a regular file"});
  all.push_back({"--input a named pipe", fifo("p"), named("--input", "p"), 2, "not a regular file"});
  all.push_back({"--input a folder", [](const Scene& s) { fs::create_directory(s.dir() / "d"); }, named("--input", "d"), 2,
                 "not a regular file"});
  all.push_back({"--replay a named pipe", fifo("p"),
                 [](const Scene& s) {
                   return std::vector<std::string>{"--headless", "--ticks", "5", "--replay", (s.dir() / "p").string()};
                 },
                 2, "not a regular file", nullptr, true});
  all.push_back({"--settings of 2 MB", [](const Scene& s) { sparse(s.dir() / "big.json", 2u << 20); },
                 named("--settings", "big.json"), 2, "is 2097152 bytes, more than"});
  all.push_back({"--input of 3 GB", [](const Scene& s) { sparse(s.dir() / "big.txt", 3ull << 30); }, named("--input", "big.txt"),
                 2, "is 3221225472 bytes, more than"});
  all.push_back({"--replay of 3 GB", [](const Scene& s) { sparse(s.dir() / "big.rec", 3ull << 30); },
                 [](const Scene& s) {
                   return std::vector<std::string>{"--headless", "--ticks", "5", "--replay", (s.dir() / "big.rec").string()};
                 },
                 2, "is 3221225472 bytes, more than", nullptr, true});
  // The user's own settings file, when it is not one: ignored with one line, the game plays.
  auto userSettings = [](const std::function<void(const fs::path&)>& make) {
    return [make](const Scene& s) {
      fs::remove(s.userSettings());
      make(s.userSettings());
    };
  };
  auto none = [](const Scene&) { return std::vector<std::string>{}; };
  all.push_back({"the user's settings a link to /dev/zero",
                 userSettings([](const fs::path& p) { fs::create_symlink("/dev/zero", p); }), none, 0, "drubble: ignoring "});
  all.push_back({"the user's settings a named pipe", userSettings([](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }),
                 none, 0, "not a regular file"});
  all.push_back({"the user's settings of 2 MB", userSettings([](const fs::path& p) { sparse(p, 2u << 20); }), none, 0,
                 "more than"});

  // Outputs to a place that cannot take them: refused at start, not when their tick comes.
  for (const char* option : {"--audio-out", "--screenshot", "--trace", "--events-out", "--record"}) {
    all.push_back({std::string(option) + " in a folder that is not there", nullptr,
                   [option](const Scene& s) { return withTick(option, (s.dir() / "no" / "x.out").string()); }, 2,
                   std::string(option) + " "});
    all.push_back({std::string(option) + " naming a folder", nullptr,
                   [option](const Scene& s) { return withTick(option, s.dir().string()); }, 2, "it is a folder"});
    all.push_back({std::string(option) + " under a file", nullptr,
                   [option](const Scene& s) { return withTick(option, (s.input() / "x.out").string()); }, 2,
                   "Not a directory"});
  }
  // A device that fails every write: said, with the option and the fault, and exit 1.
  for (const char* option : {"--trace", "--events-out", "--record", "--audio-out", "--screenshot"})
    all.push_back({std::string(option) + " to /dev/full", nullptr,
                   [option](const Scene& s) {
                     // Long enough for the autopilot's run to write trace lines.
                     std::vector<std::string> a = {"--headless", "--ticks", "300", "--save-dir", s.save().string(),
                                                   "--bot", "--seed", "7"};
                     for (auto& w : withTick(option, "/dev/full")) a.push_back(w);
                     return a;
                   },
                   1, std::string(option) + " /dev/full: ",
                   [](const Scene&) {
                     struct stat st {};
                     ASSERT_EQ(::stat("/dev/full", &st), 0);
                     EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device is still there";
                   },
                   true});
  // Devices are written in place; a link to a file is replaced, the file it named kept.
  all.push_back({"--screenshot to /dev/null", nullptr,
                 [](const Scene&) { return std::vector<std::string>{"--screenshot", "5:/dev/null"}; }, 0, "",
                 [](const Scene&) {
                   struct stat st {};
                   ASSERT_EQ(::stat("/dev/null", &st), 0);
                   EXPECT_TRUE(S_ISCHR(st.st_mode));
                 }});
  all.push_back({"--screenshot over a link to someone's file",
                 [](const Scene& s) {
                   testpaths::writeFile(s.dir() / "theirs.png", "their picture");
                   fs::create_symlink(s.dir() / "theirs.png", s.dir() / "shot.png");
                 },
                 named("--screenshot", "5:x") /* replaced below */, 0, "",
                 [](const Scene& s) {
                   EXPECT_EQ(testpaths::readFile(s.dir() / "theirs.png"), "their picture");
                   EXPECT_FALSE(fs::is_symlink(s.dir() / "shot.png"));
                   EXPECT_EQ(testpaths::readFile(s.dir() / "shot.png").substr(1, 3), "PNG");
                 }});
  all.back().args = [](const Scene& s) { return std::vector<std::string>{"--screenshot", "5:" + (s.dir() / "shot.png").string()}; };

  // --daily takes a real date only; the saved progress is untouched.
  for (const char* bad : {"2027-02-29", "1999-12-31", "2027-13-01", "2027-1-04", "04-01-2027", "2027-01-04T00", "today"})
    all.push_back({std::string("--daily ") + bad, nullptr,
                   [bad](const Scene&) { return std::vector<std::string>{"--daily", bad}; }, 2,
                   std::string("--daily needs a real calendar date from 2000-01-01 to 9999-12-31, written YYYY-MM-DD, not '") + bad + "'"});
  all.push_back({"--daily without a date", nullptr, [](const Scene&) { return std::vector<std::string>{"--daily"}; }, 2,
                 "--daily needs a date, YYYY-MM-DD"});
  all.push_back({"--daily with a window", nullptr,
                 [](const Scene&) { return std::vector<std::string>{"--daily", "2027-01-04"}; }, 2,
                 "--daily only applies to --headless runs", nullptr, true});
  all.push_back({"--daily with --record", nullptr,
                 [](const Scene& s) {
                   return std::vector<std::string>{"--daily", "2027-01-04", "--record", (s.dir() / "r.rec").string()};
                 },
                 2, "--daily and --record cannot be combined"});
  all.push_back({"--daily with --replay", nullptr,
                 [](const Scene& s) {
                   return std::vector<std::string>{"--headless", "--ticks", "5", "--daily", "2027-01-04", "--replay",
                                                   s.input().string()};
                 },
                 2, "--replay brings its own seed and input", nullptr, true});

  // Bad input quoted back never carries the terminal's control sequences.
  all.push_back({"--input with an escape sequence",
                 [](const Scene& s) { testpaths::writeFile(s.dir() / "e.txt", "1 keydown \x1b]0;owned\x07\x1b[31mRED\n"); },
                 named("--input", "e.txt"), 2, "unknown key '?]0;owned??[31mRED'"});
  all.push_back({"--settings with an escape sequence in a key",
                 [](const Scene& s) { testpaths::writeFile(s.dir() / "e.json", "{\"\\u001b[2J\\u009bx\": \"1\"}"); },
                 named("--settings", "e.json"), 2, "unknown setting \"?[2J?x\""});
  all.push_back({"--settings with a raw escape byte",
                 [](const Scene& s) { testpaths::writeFile(s.dir() / "e.json", "{\"a\x1b[2J\": 1}"); },
                 named("--settings", "e.json"), 2, "--settings "});
  all.push_back({"--replay with an escape sequence",
                 [](const Scene& s) {
                   testpaths::writeFile(s.dir() / "e.rec", "{\"drubble\":\"recording\",\"seed\":1}\n1 \x1b[31m\xc2\x9b" "boom\n");
                 },
                 [](const Scene& s) {
                   return std::vector<std::string>{"--headless", "--ticks", "5", "--replay", (s.dir() / "e.rec").string()};
                 },
                 2, "unknown event '?[31m?boom'", nullptr, true});
  all.push_back({"an unknown option with an escape sequence", nullptr,
                 [](const Scene&) { return std::vector<std::string>{"--\x1b[8mhidden"}; }, 2, "unknown option '--?[8mhidden'"});
  return all;
}

class CommandLineTable : public ::testing::TestWithParam<size_t> {};

TEST_P(CommandLineTable, RefusesWhatItCannotUseAndKeepsTheSavedProgress) {
  static const std::vector<Case> all = cases();
  const Case& c = all[GetParam()];
  SCOPED_TRACE(c.name);
  Scene s;
  fs::create_directories(s.save());
  fs::create_directories(s.userSettings().parent_path());
  for (auto& [name, bytes] : seedFiles()) testpaths::writeFile(s.save() / name, bytes);
  testpaths::writeFile(s.userSettings(), "{}");
  testpaths::writeFile(s.input(), "{\"drubble\":\"recording\",\"seed\":3}\n3 keydown SPACE\n");
  if (c.setup) c.setup(s);
  std::vector<std::string> args = c.args(s);
  for (const std::string& a : args) {
    struct stat dev {};
    // A system without the device: a regular file of that name would only fill up.
    if (a.find("/dev/full") != std::string::npos && (::stat("/dev/full", &dev) != 0 || !S_ISCHR(dev.st_mode)))
      GTEST_SKIP() << "/dev/full is not a device here";
  }
  if (!c.ownArgs) {
    std::vector<std::string> base = {"--headless", "--ticks", "40", "--save-dir", s.save().string()};
    args.insert(args.begin(), base.begin(), base.end());
  }
  auto r = run(drubbleBinary(), args, {"XDG_CONFIG_HOME=" + (s.dir() / "config").string()});
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "an escape reached the terminal";
  EXPECT_EQ(r.err.find("\xc2\x9b"), std::string::npos) << "an escape reached the terminal";
  if (c.status != 0) {
    // One line (a usage text may follow a bad option).
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_TRUE(r.err == first + "\n" || r.err.find("\n\nUsage: drubble") == first.size()) << r.err;
  }
  for (auto& [name, bytes] : seedFiles()) EXPECT_EQ(testpaths::readFile(s.save() / name), bytes) << name;
  std::error_code ec;
  EXPECT_FALSE(fs::exists(s.save() / "drubbleSO_11.json.damaged-1", ec));
  if (c.check) c.check(s);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTable, ::testing::Range(size_t(0), cases().size()));

}  // namespace

namespace {

// What a folder holds, by name: the kind of each entry and a regular file's bytes.
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::directory_iterator(dir)) {
    const fs::file_status st = fs::symlink_status(e.path());
    std::string what = std::to_string(int(st.type()));
    if (st.type() == fs::file_type::regular) what += ":" + testpaths::readFile(e.path());
    if (st.type() == fs::file_type::symlink) what += ":" + fs::read_symlink(e.path()).string();
    out[e.path().filename().string()] = what;
  }
  return out;
}

TEST(TheGameRemovesNothingItDidNotMake, InItsSaveFolderOrWhereItsOutputsGo) {
  Scene s;
  const fs::path out = s.dir() / "out";
  fs::create_directories(s.save());
  fs::create_directories(out);
  // Other programs' files among the game's, some named much like its own.
  for (const fs::path& d : {s.save(), out}) {
    testpaths::writeFile(d / ".X.tmp-abcdef", "another program's");
    testpaths::writeFile(d / "notes.txt", "the player's");
    testpaths::writeFile(d / "drubbleSO_11.json.damaged-x", "not a number");
    testpaths::writeFile(d / ".drubbleSO_11.json.tmp-abc", "too short a name");
    testpaths::writeFile(d / ".shot.png.tmp-Ab12Cd", "not this run's");
    ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", d / "null");
    fs::create_symlink(d / "nowhere", d / "dangling");
    fs::create_directory(d / "sub");
    testpaths::writeFile(d / "sub" / "kept", "inside");
  }
  const auto saveBefore = contents(s.save()), outBefore = contents(out);
  const std::string saveDir = s.save().string();
  const std::string rec = (s.dir() / "run.rec").string();
  std::vector<std::vector<std::string>> sessions = {
      // Plays and saves, its outputs through the links and devices there.
      {"--headless", "--bot", "--seed", "7", "--ticks", "600", "--save-dir", saveDir, "--trace", (out / "null").string(),
       "--events-out", (out / "null").string(), "--record", rec, "--screenshot", "20:" + (out / "shot.png").string()},
      // Fails on its outputs.
      {"--headless", "--ticks", "30", "--save-dir", saveDir, "--screenshot", "5:/dev/full"},
      {"--headless", "--ticks", "30", "--save-dir", saveDir, "--trace", "/dev/full", "--play"},
      // Refused at start.
      {"--headless", "--ticks", "30", "--save-dir", saveDir, "--trace", (s.save() / "drubbleSO_11.json").string()},
      {"--headless", "--ticks", "30", "--save-dir", saveDir, "--screenshot", "5:" + (out / "sub").string()},
      // A replay in a folder of its own.
      {"--headless", "--ticks", "100", "--replay", rec},
  };
  for (auto& args : sessions) run(drubbleBinary(), args, {"XDG_CONFIG_HOME=" + (s.dir() / "config").string()});
  // Killed in the middle of a save, then started again.
  run(drubbleBinary(), {"--headless", "--ticks", "30", "--save-dir", saveDir}, {"DRUBBLE_KILL_DURING_SAVE=create:1"});
  run(drubbleBinary(), {"--headless", "--ticks", "30", "--save-dir", saveDir});

  auto saveAfter = contents(s.save());
  for (auto& [name, what] : saveBefore) EXPECT_EQ(saveAfter[name], what) << "save folder: " << name;
  auto outAfter = contents(out);
  for (auto& [name, what] : outBefore) EXPECT_EQ(outAfter[name], what) << "output folder: " << name;
  // What the game added: its own files, and the picture asked for.
  for (auto& [name, what] : saveAfter) {
    if (!saveBefore.count(name)) {
      EXPECT_TRUE(name == "drubbleSO_11.json" || name == "drubbleSO_11.last-good.json" || name == "drubble.lock") << name;
    }
  }
  for (auto& [name, what] : outAfter) {
    if (!outBefore.count(name)) {
      EXPECT_EQ(name, "shot.png");
    }
  }
}

}  // namespace

namespace {

TEST(ReplayFolders, OnesAKilledReplayLeftAreClearedAtTheNextStart) {
  testpaths::TempDir tmp;  // the temporary folder the game is given
  // A process that has gone, and one that is alive (this one's parent is).
  pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const fs::path stale = tmp.path() / ("drubble-replay-" + std::to_string(gone) + "-AbC123");
  const fs::path withTheirs = tmp.path() / ("drubble-replay-" + std::to_string(gone) + "-XyZ789");
  const fs::path live = tmp.path() / ("drubble-replay-" + std::to_string(getpid()) + "-QrS456");
  const fs::path lookalike = tmp.path() / "drubble-replay-notapid-AbC123";
  for (const fs::path& d : {stale, withTheirs, live, lookalike}) {
    fs::create_directory(d);
    testpaths::writeFile(d / "drubbleSO_11.json", "{}");
    testpaths::writeFile(d / "drubble.lock", "");
  }
  testpaths::writeFile(withTheirs / "theirs.txt", "not the game's");
  Scene s;
  auto r = run(drubbleBinary(), {"--headless", "--ticks", "3", "--save-dir", s.save().string()},
               {"TMPDIR=" + tmp.path().string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(stale));
  // Only the game's own files go: a folder holding someone else's file stays, with that file.
  EXPECT_EQ(testpaths::readFile(withTheirs / "theirs.txt"), "not the game's");
  EXPECT_FALSE(fs::exists(withTheirs / "drubbleSO_11.json"));
  EXPECT_TRUE(fs::exists(live / "drubbleSO_11.json")) << "its process still runs";
  EXPECT_TRUE(fs::exists(lookalike / "drubbleSO_11.json"));
}

TEST(RecordFallsBack, AfterAKillBetweenMovingADamagedRecordAsideAndWritingTheNewOne) {
  Scene s;
  fs::create_directories(s.save());
  // Progress a fresh start would lose.
  std::string good = seedFiles().at("drubbleSO_11.last-good.json");
  const std::string fresh = "\"totalCoins\": 0,";
  ASSERT_NE(good.find(fresh), std::string::npos);
  good.replace(good.find(fresh), fresh.size(), "\"totalCoins\": 1074,");
  testpaths::writeFile(s.lastGood(), good);
  testpaths::writeFile(s.record(), good.substr(0, good.size() / 2));
  // The damaged record is moved aside, then the process dies as the new record's file is made.
  auto killed = run(drubbleBinary(), {"--headless", "--ticks", "30", "--save-dir", s.save().string()},
                    {"DRUBBLE_KILL_DURING_SAVE=create:1"});
  ASSERT_EQ(killed.status, -1) << killed.err;
  ASSERT_FALSE(fs::exists(s.record()));
  auto again = run(drubbleBinary(), {"--headless", "--ticks", "30", "--save-dir", s.save().string()});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("went back to the last good copy"), std::string::npos) << again.err;
  EXPECT_EQ(testpaths::readFile(s.record()), good);
  EXPECT_EQ(testpaths::readFile(s.lastGood()), good);
}

}  // namespace
