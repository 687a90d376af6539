/*
 * Checks how a recording travels as a web link: writeRunRecording makes its bytes, which are
 * packed as raw deflate, spelled in base64url and put behind "#run=" on a page address. Links are
 * made by makeRunLink and come back through decodeRunLink, which yields the bytes, and
 * readRunLink, which yields the recording. A table of damaged links then goes through readRunLink,
 * the damage placed in the prefix, the base64url, the deflate data or the recording inside, to
 * show which layer answers.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <iostream>

#include "platform/compress/Deflate.h"
#include "recording/RecordingFixtures.h"
#include "recording/RunLink.h"

namespace {

using recording::RunRecording;

// EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value. A
// refused write fails the running test, and the caller goes on with whatever b holds.
std::string bytesOf(const RunRecording& r) {
  std::string b, why;
  EXPECT_TRUE(recording::writeRunRecording(r, b, &why)) << why;
  return b;
}

TEST(Base64url, TheStandardsVectorsInTheUrlAlphabetWithoutPadding) {
  // The last pair is the one that reaches the two characters peculiar to the URL alphabet: FB FF
  // splits into 62, 63 and 60, spelled '-', '_' and '8'.
  const std::pair<std::string, std::string> vectors[] = {{"", ""},         {"f", "Zg"},         {"fo", "Zm8"},
                                                         {"foo", "Zm9v"},  {"foob", "Zm9vYg"},  {"fooba", "Zm9vYmE"},
                                                         {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "-_8"}};
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(recording::base64url(bytes), text);
    std::string back;
    ASSERT_TRUE(recording::fromBase64url(text, back)) << text;
    EXPECT_EQ(back, bytes);
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(char(i));
  // Lengths 256, 255 and 254 leave 1, 0 and 2 bytes over after groups of three, so each shape of
  // tail is decoded.
  for (size_t cut = 0; cut < 3; ++cut) {
    std::string back;
    ASSERT_TRUE(recording::fromBase64url(recording::base64url(all.substr(cut)), back));
    EXPECT_EQ(back, all.substr(cut));
  }
}

TEST(Base64url, RefusesWhatIsNotItsOneSpelling) {
  // Character positions in the messages count from 1. "Zh" carries the same first eight bits as
  // "Zg", the spelling of "f", but its four spare bits are 0001 instead of zero; taking both would
  // give one byte string two spellings. Lengths 1 and 5 leave a lone character, six bits, too few
  // for a byte.
  const std::pair<const char*, const char*> bad[] = {
      {"Zg==", "'=' at character 3"},   {"Zm9v+", "'+' at character 5"}, {"Zm/v", "'/' at character 3"},
      {"Zm 9v", "byte 0x20 at character 3"}, {"Z", "cannot be whole bytes"},  {"Zh", "bits set past the last byte"},
      {"Zm9vY", "cannot be whole bytes"},
  };
  for (const auto& [text, says] : bad) {
    std::string out, why;
    EXPECT_FALSE(recording::fromBase64url(text, out, &why)) << text;
    EXPECT_NE(why.find(says), std::string::npos) << text << ": " << why;
  }
}

TEST(RunLink, MadeFromThePagesAddress) {
  const std::string rec = bytesOf(recfix::sample());
  const std::string frag = recording::linkFragment(rec);
  ASSERT_EQ(frag.rfind("#run=", 0), 0u);
  // A bare host gains a "/" before the fragment; an address that already has a path or query is
  // kept as it stands.
  const std::pair<const char*, std::string> good[] = {
      {"https://drubble.example", "https://drubble.example/" + frag},
      {"https://drubble.example/", "https://drubble.example/" + frag},
      {"http://127.0.0.1:8000/index.html", "http://127.0.0.1:8000/index.html" + frag},
      {"https://games.example/drubble/?lang=en", "https://games.example/drubble/?lang=en" + frag},
  };
  for (const auto& [page, link] : good) {
    std::string out, why;
    ASSERT_TRUE(recording::makeRunLink(page, rec, out, &why)) << page << ": " << why;
    EXPECT_EQ(out, link);
  }
  const std::pair<const char*, const char*> bad[] = {
      {"", "not an http or https address"},
      {"drubble.example", "not an http or https address"},
      {"javascript:alert(1)", "not an http or https address"},
      {"ftp://drubble.example/", "not an http or https address"},
      {"https://", "names no host"},
      {"https:///index.html", "names no host"},
      {"https://drubble.example/#menu", "already has a fragment"},
      {"https://drubble.example/a b", "a space"},
      {"https://drubble.example/\n", "control character"},
  };
  for (const auto& [page, says] : bad) {
    // The preset text shows that a refusal leaves the output string alone.
    std::string out = "untouched", why;
    EXPECT_FALSE(recording::makeRunLink(page, rec, out, &why)) << page;
    EXPECT_NE(why.find(says), std::string::npos) << page << ": " << why;
    EXPECT_EQ(out, "untouched");
  }
}

TEST(RunLink, RoundTripFromTheLinkOrItsFragment) {
  for (const RunRecording& r : {recfix::sample(), recfix::fiveMinutes()}) {
    const std::string rec = bytesOf(r);
    std::string link, why;
    ASSERT_TRUE(recording::makeRunLink("https://drubble.example/", rec, link, &why)) << why;
    // The whole link and the part from '#' on must decode alike.
    for (const std::string& given : {link, link.substr(link.find('#'))}) {
      std::string bytes;
      ASSERT_TRUE(recording::decodeRunLink(given, bytes, &why)) << why;
      EXPECT_EQ(bytes, rec);
      RunRecording back;
      ASSERT_TRUE(recording::readRunLink(given, back, &why)) << why;
      EXPECT_TRUE(back == r);
    }
  }
}

TEST(RunLink, AFiveMinuteSessionFitsInEightKilobytes) {
  const std::string rec = bytesOf(recfix::fiveMinutes());
  std::string link, why;
  ASSERT_TRUE(recording::makeRunLink("https://drubble.example/", rec, link, &why)) << why;
  std::cout << "five-minute session: " << recfix::fiveMinutes().events.size() << " events, recording " << rec.size()
            << " bytes, link " << link.size() << " characters\n";
  // The limit is on the whole link, page address included. The session has 599 events: 300 presses
  // and 299 releases, since the release after tick 9000 would fall outside the run.
  EXPECT_LE(link.size(), 8192u);
}

std::string fragmentOf(const std::string& deflated) { return "#run=" + recording::base64url(deflated); }

// zlib's deflate of these bytes, raw.
std::string zlibDeflate(const std::string& in) {
  // Deflate gets a single call below, so the buffer must hold the whole result; if it did not, the
  // call would not return Z_STREAM_END.
  uLongf size = compressBound(uLong(in.size())) + 64;
  std::vector<Bytef> out(size);
  z_stream z{};
  // Negative window bits ask zlib for raw deflate, with no zlib header or trailer.
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  deflateEnd(&z);
  // avail_out is the space left unused at the end of the buffer, so this drops it.
  return std::string(out.begin(), out.end() - z.avail_out);
}

struct DamagedLink {
  const char* name;
  // A function, so that the link is built while its test runs and not during static
  // initialisation.
  std::function<std::string()> link;
  const char* says;
};

std::string goodLink() {
  std::string link;
  recording::makeRunLink("https://drubble.example/", bytesOf(recfix::sample()), link);
  return link;
}

// Positions count from the first character after "#run=". The byte 07 sets the final-block bit and
// the reserved block type 3, which no deflate stream may use. The inflated size limit is met at
// its edge, 65537 bytes being one too many, and again with 16 MB that deflates to very little.
const DamagedLink kDamagedLinks[] = {
    {"the page without a run", [] { return std::string("https://drubble.example/"); }, "not a run link (no #run= in it)"},
    {"another fragment", [] { return std::string("https://drubble.example/#menu"); }, "not a run link (no #run= in it)"},
    {"nothing after #run=", [] { return std::string("#run="); }, "nothing after #run="},
    {"not base64url", [] { return std::string("#run=abc!def"); }, "damaged: not base64url: '!' at character 4"},
    {"padded", [] { return goodLink() + "=="; }, "not base64url: '='"},
    {"a space in it", [] {
       std::string l = goodLink();
       // The page and "#run=" take 29 characters, so the middle of the link lies well inside the
       // encoded text.
       l.insert(l.size() / 2, " ");
       return l;
     }, "not base64url: byte 0x20"},
    {"not deflate", [] { return fragmentOf(std::string("\x07\x00\x00", 3)); }, "the run link is damaged: not deflate data"},
    {"cut short", [] {
       const std::string l = goodLink();
       // Where the cut falls decides whether base64url or deflate notices it, so the case asks
       // just for "damaged".
       return l.substr(0, l.size() - l.size() / 3 + 1);
     }, "damaged"},
    {"deflate of something else", [] { return fragmentOf(rt::deflateRaw("a recording this is not")); },
     "the run link's recording: not a run recording"},
    {"deflate of a recording cut short", [] { return fragmentOf(rt::deflateRaw(bytesOf(recfix::sample()).substr(0, 300))); },
     "the run link's recording: truncated"},
    {"deflate of a newer recording", [] { return fragmentOf(rt::deflateRaw(recfix::assemble(7, "{}", 0, ""))); },
     "made by a newer version of the game"},
    {"past 64 KB once inflated", [] { return fragmentOf(zlibDeflate(std::string(65537, 'a'))); },
     "inflates past 65536 bytes"},
    {"a small link of 16 MB of zeros", [] { return fragmentOf(zlibDeflate(std::string(16 << 20, '\0'))); },
     "inflates past 65536 bytes"},
    {"longer than any run's", [] { return "#run=" + std::string(recording::MAXLINKCHARS + 1, 'A'); },
     "longer than any run's"},
};

class RunLinkDecoder : public ::testing::TestWithParam<DamagedLink> {};

TEST_P(RunLinkDecoder, RefusesWithOneLine) {
  RunRecording out;
  std::string why;
  EXPECT_FALSE(recording::readRunLink(GetParam().link(), out, &why));
  EXPECT_NE(why.find(GetParam().says), std::string::npos) << why;
  EXPECT_EQ(why.find('\n'), std::string::npos) << why;
  EXPECT_LT(why.size(), 200u) << why;
  EXPECT_TRUE(out == RunRecording{});
}

INSTANTIATE_TEST_SUITE_P(Damaged, RunLinkDecoder, ::testing::ValuesIn(kDamagedLinks));

}  // namespace
