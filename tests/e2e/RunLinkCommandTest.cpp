// drubble --link FILE: the link of a run recording on stdout, or one line and status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/Keys.h"
#include "recording/RunLink.h"
#include "recording/RunRecording.h"
#include "support/RunProcess.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using recording::Event;

// Built from fixed values, so two calls give equal recordings. The test relies on this when it
// compares the run read back from a link with a fresh aRun().
recording::RunRecording aRun() {
  recording::RunRecording r;
  r.start.random = {7, 8, 9, 10};
  r.outcome = {900, 120, 14};
  // Key presses at 30, 60 and so on up to 870, which makes 29 events, all below the 900 in the
  // outcome.
  for (uint32_t t = 30; t < 900; t += 30) r.events.push_back({t, Event::Kind::KeyDown, rt::KeyCode::SPACE, 0, 0});
  return r;
}

std::string bytesOf(const recording::RunRecording& r) {
  std::string b;
  // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile in a
  // function that returns a string.
  EXPECT_TRUE(recording::writeRunRecording(r, b));
  return b;
}

struct Case {
  const char* name;
  // Called from the test body and not while the table is built, so the files go into the temporary
  // folder of the case being run.
  std::function<std::vector<std::string>(const fs::path& dir)> args;  // files made in dir
  int status;
  // Compared as the beginning of stdout, but looked for anywhere in stderr.
  std::string says;  // on stdout when 0, else on stderr
};

void write(const fs::path& p, const std::string& bytes) { testpaths::writeFile(p, bytes); }

const Case kCases[] = {
    {"a recording, the page's own address", [](const fs::path& d) {
       write(d / "run.rec", bytesOf(aRun()));
       return std::vector<std::string>{"--link", (d / "run.rec").string()};
     }, 0, "https://drubble.example/#run="},
    {"a recording, the address from --settings", [](const fs::path& d) {
       write(d / "run.rec", bytesOf(aRun()));
       write(d / "s.json", R"({"pageUrl": "https://games.example/drubble/index.html"})");
       return std::vector<std::string>{"--settings", (d / "s.json").string(), "--link", (d / "run.rec").string()};
     }, 0, "https://games.example/drubble/index.html#run="},
    {"a recording, the address from the user's settings", [](const fs::path& d) {
       write(d / "run.rec", bytesOf(aRun()));
       fs::create_directories(d / "config" / "drubble");
       // Found through XDG_CONFIG_HOME, which the test points at the config folder inside dir.
       write(d / "config" / "drubble" / "settings.json", R"({"pageUrl": "http://127.0.0.1:8000/"})");
       return std::vector<std::string>{"--link", (d / "run.rec").string()};
     }, 0, "http://127.0.0.1:8000/#run="},
    {"no page address", [](const fs::path& d) {
       write(d / "run.rec", bytesOf(aRun()));
       write(d / "s.json", R"({"pageUrl": ""})");
       return std::vector<std::string>{"--link", (d / "run.rec").string(), "--settings", (d / "s.json").string()};
     }, 2, "--link needs the setting pageUrl"},
    {"a page address that is not one", [](const fs::path& d) {
       write(d / "run.rec", bytesOf(aRun()));
       // The raw string needs the delimiter x because the text itself contains a closing bracket
       // followed by a quote, which would end a plain one early.
       write(d / "s.json", R"x({"pageUrl": "javascript:alert(1)"})x");
       return std::vector<std::string>{"--link", (d / "run.rec").string(), "--settings", (d / "s.json").string()};
     }, 2, "the setting pageUrl \"javascript:alert(1)\": the page's address is not an http or https address"},
    {"no such file", [](const fs::path& d) { return std::vector<std::string>{"--link", (d / "none.rec").string()}; }, 2,
     "none.rec: no such file"},
    {"a recording cut short", [](const fs::path& d) {
       // The message names both the length and the section, so the start section must reach past
       // byte 100 for this case to hold.
       write(d / "cut.rec", bytesOf(aRun()).substr(0, 100));
       return std::vector<std::string>{"--link", (d / "cut.rec").string()};
     }, 2, "cut.rec: truncated: 100 bytes end in the start section"},
    {"a --record recording", [](const fs::path& d) {
       write(d / "old.rec", "{\"drubble\":\"recording\",\"version\":1,\"seed\":7,\"store\":null}\n5 keydown SPACE\n");
       return std::vector<std::string>{"--link", (d / "old.rec").string()};
     }, 2, "old.rec: not a run recording"},
    {"a file of 3 GB", [](const fs::path& d) {
       write(d / "big.rec", "x");
       // Grows the file without writing its contents. 3ull << 30 is 3221225472, more than a signed
       // 32-bit size can hold, and the ull keeps the shift itself from overflowing an int.
       fs::resize_file(d / "big.rec", 3ull << 30);
       return std::vector<std::string>{"--link", (d / "big.rec").string()};
     }, 2, "big.rec: larger than any run recording (at most 65536 bytes)"},
    {"a folder", [](const fs::path& d) {
       fs::create_directory(d / "f");
       return std::vector<std::string>{"--link", (d / "f").string()};
     }, 2, "not a regular file"},
    {"with an option that plays", [](const fs::path& d) {
       write(d / "run.rec", bytesOf(aRun()));
       return std::vector<std::string>{"--headless", "--link", (d / "run.rec").string()};
     }, 2, "--link prints a link and plays nothing: --headless cannot go with it"},
};

class RunLinkCommand : public ::testing::TestWithParam<Case> {};

TEST_P(RunLinkCommand, PrintsTheLinkOrOneLine) {
  testpaths::TempDir tmp;
  const auto args = GetParam().args(tmp.path());
  // Set for all cases, so the settings of whoever runs the tests cannot change the address in the
  // link.
  const auto r = testproc::run(testproc::drubbleBinary(), args, {"XDG_CONFIG_HOME=" + (tmp.path() / "config").string()});
  EXPECT_EQ(r.status, GetParam().status) << r.err;
  if (GetParam().status == 0) {
    EXPECT_EQ(r.out.rfind(GetParam().says, 0), 0u) << r.out;
    // Must come before the next check: on empty output find gives npos and size() - 1 wraps round
    // to the same value, so that check would pass.
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line";
    // The link plays the file's run.
    recording::RunRecording back;
    std::string why;
    ASSERT_TRUE(recording::readRunLink(r.out.substr(0, r.out.size() - 1), back, &why)) << why;
    EXPECT_TRUE(back == aRun());
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // This text must equal the name in kCases exactly. If the case is renamed there alone, the two
    // checks below apply to it as well.
    if (std::string(GetParam().name) != "with an option that plays") {
      EXPECT_EQ(r.err.rfind("drubble: ", 0), 0u) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RunLinkCommand, ::testing::ValuesIn(kCases));

}  // namespace
