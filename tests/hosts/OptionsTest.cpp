/*
 * Runs argument lists through the command line parser and checks either the options that come out
 * or the reason given for a refusal. The parse helper turns strings into an argc and argv pair, so
 * the tests take the same entry point as a real launch. Accepted input is compared field by field,
 * while refused input comes from a table that pairs the arguments with text the error must
 * contain. The usage text is checked separately for the option names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/common/Options.h"

namespace {

// Puts a program name in argv[0], as a real launch does, so the caller's arguments start at index
// 1. The pointers refer to the strings in args, which is taken by value and so outlives the parser
// call.
host::ParseResult parse(std::vector<std::string> args) {
  std::vector<const char*> argv{"drubble"};
  for (auto& a : args) argv.push_back(a.c_str());
  return host::parseCommandLine(int(argv.size()), argv.data());
}

TEST(Options, ReadsEveryOption) {
  auto r = parse({"--headless", "--ticks", "90", "--seed", "42", "--save-dir", "/tmp/s", "--settings", "/tmp/x.json",
                  "--screenshot", "10:/tmp/a.png", "--screenshot", "20:/tmp/b:c.png"});
  ASSERT_TRUE(r.ok) << r.error;
  const auto& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.ticks, 90);
  // The seed is optional rather than zero by default, so an explicit seed of 0 can be told from no
  // seed at all.
  ASSERT_TRUE(o.seed.has_value());
  EXPECT_EQ(*o.seed, 42u);
  EXPECT_EQ(o.saveDir, "/tmp/s");
  EXPECT_EQ(o.settingsFile, "/tmp/x.json");
  // A repeated --screenshot adds to the list in command line order instead of replacing the
  // earlier one.
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[0].first, 10);
  EXPECT_EQ(o.screenshots[0].second, "/tmp/a.png");
  // Only the first colon separates the tick from the path.
  EXPECT_EQ(o.screenshots[1].second, "/tmp/b:c.png");
}

TEST(Options, DefaultsWithNoArguments) {
  auto r = parse({});
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.options.headless);
  // A tick count of -1 stands for none given; it cannot clash with user input, since a negative
  // --ticks is refused below.
  EXPECT_EQ(r.options.ticks, -1);
  EXPECT_FALSE(r.options.seed.has_value());
  EXPECT_EQ(r.options.density, 0);  // from the window
  EXPECT_FALSE(r.options.fullscreen);
}

TEST(Options, DensityAndFullScreen) {
  struct Case {
    std::vector<std::string> args;
    int density;
    bool fullscreen;
  };
  const Case cases[] = {{{"--density", "1"}, 1, false},
                        {{"--density", "2", "--fullscreen"}, 2, true},
                        {{"--headless", "--density", "2"}, 2, false},
                        {{"--density", "3"}, 3, false},
                        {{"--fullscreen"}, 0, true}};
  for (const Case& c : cases) {
    auto r = parse(c.args);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.density, c.density);
    EXPECT_EQ(r.options.fullscreen, c.fullscreen);
  }
}

// One refused command line. The mentions text need only occur somewhere in the error, so the
// wording around it may change freely.
struct BadCase {
  std::vector<std::string> args;
  std::string mentions;
};

class OptionsRejects : public ::testing::TestWithParam<BadCase> {};

TEST_P(OptionsRejects, WithAReason) {
  auto r = parse(GetParam().args);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(GetParam().mentions), std::string::npos) << r.error;
}

// The rows cover missing and empty values, numbers with trailing characters such as 12x, values
// just outside the range (density 0 and 4), a date that is not in the calendar (30 February), and
// options that clash. Some options are refused for lack of --headless, others because of it.
INSTANTIATE_TEST_SUITE_P(
    BadInput, OptionsRejects,
    ::testing::Values(BadCase{{"--fly"}, "--fly"}, BadCase{{"--ticks"}, "--ticks"}, BadCase{{"--ticks", "-3"}, "--ticks"},
                      BadCase{{"--ticks", "12x"}, "--ticks"}, BadCase{{"--seed", "abc"}, "--seed"},
                      BadCase{{"--seed", "-1"}, "--seed"}, BadCase{{"--save-dir"}, "--save-dir"},
                      BadCase{{"--settings", ""}, "--settings"}, BadCase{{"--screenshot", "10"}, "--screenshot"},
                      BadCase{{"--screenshot", "0:/tmp/a.png"}, "--screenshot"},
                      BadCase{{"--screenshot", "5:"}, "--screenshot"}, BadCase{{"--screenshot", "x:/a.png"}, "--screenshot"},
                      BadCase{{"--density"}, "--density"}, BadCase{{"--density", "4"}, "--density"},
                      BadCase{{"--density", "0"}, "--density"}, BadCase{{"--density", "1.5"}, "--density"},
                      BadCase{{"--density", "2x"}, "--density"},
                      BadCase{{"--headless", "--fullscreen"}, "--fullscreen"},
                      BadCase{{"--headless", "--frame-stats"}, "--frame-stats"},
                      BadCase{{"--audio-out"}, "--audio-out"}, BadCase{{"--audio-out", "mix.wav"}, "--audio-out"},
                      BadCase{{"--headless", "--daily"}, "--daily"}, BadCase{{"--headless", "--daily", "2027-02-30"}, "--daily"},
                      BadCase{{"--daily", "2027-01-04"}, "--daily"},
                      BadCase{{"--headless", "--daily", "2027-01-04", "--record", "r.rec"}, "--daily"},
                      BadCase{{"--link"}, "--link needs a run recording file"},
                      BadCase{{"--link", ""}, "--link needs a run recording file"},
                      BadCase{{"--link", "run.rec", "--bot"}, "--bot cannot go with it"},
                      BadCase{{"--seed", "3", "--link", "run.rec"}, "--seed cannot go with it"}));

// The counterpart of the --link refusals above: --settings may accompany it, even when it comes
// first.
TEST(Options, LinkTakesOnlySettings) {
  auto r = parse({"--settings", "s.json", "--link", "run.rec"});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.options.link, "run.rec");
  EXPECT_EQ(r.options.settingsFile, "s.json");
}

TEST(Options, UsageNamesEveryOption) {
  std::string u = host::usageText();
  for (const char* opt : {"--headless", "--ticks", "--seed", "--save-dir", "--settings", "--screenshot", "--density",
                          "--fullscreen", "--frame-stats", "--audio-out", "--link", "--help", "--version"})
    EXPECT_NE(u.find(opt), std::string::npos) << opt;
}

}  // namespace
