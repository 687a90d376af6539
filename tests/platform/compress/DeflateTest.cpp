// Our deflate against two inflaters (the game's own and zlib's), and the game's inflater against
// damaged streams and streams that inflate past their cap.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/compress/Deflate.h"

namespace {

// Deterministic bytes: a small linear congruential generator.
std::string noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (auto& c : s) {
    seed = seed * 1664525u + 1013904223u;
    c = char(seed >> 24);
  }
  return s;
}

// zlib's inflater over a raw stream, to a known size.
bool zlibInflate(const std::string& in, size_t size, std::string& out) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  // A byte buffer, not the string itself: gcc misreads a string's resize at -O1 as an overflow.
  std::vector<Bytef> buffer(size + 1);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = uInt(in.size());
  z.next_out = buffer.data();
  z.avail_out = uInt(buffer.size());
  const int r = inflate(&z, Z_FINISH);
  const bool whole = r == Z_STREAM_END && z.avail_in == 0;
  out.assign(buffer.begin(), buffer.end() - z.avail_out);
  inflateEnd(&z);
  return whole;
}

struct Input {
  const char* name;
  std::function<std::string()> make;
  size_t atMost;  // the deflated size may not exceed this
};

const Input kInputs[] = {
    {"nothing", [] { return std::string(); }, 2},
    {"one byte", [] { return std::string("x"); }, 3},
    {"a short word", [] { return std::string("drubble"); }, 10},
    {"64 KB of zeros", [] { return std::string(65536, '\0'); }, 200},
    {"noise (stored blocks)", [] { return noise(50000, 7); }, 50000 + 50},
    {"noise past one stored block", [] { return noise(140000, 3); }, 140000 + 100},
    {"text with repeats", [] {
       std::string s;
       for (int i = 0; i < 3000; ++i) s += std::to_string(i * 30) + " keydown 32\n" + std::to_string(i * 30 + 15) + " keyup 32\n";
       return s;
     }, 20000},
    {"a match 32768 bytes back", [] {
       std::string a = noise(300, 11);
       return a + noise(32768 - 300, 12) + a;
     }, 32768 + 300},
    {"runs of every length", [] {
       std::string s;
       for (int len = 1; len < 300; ++len) s += std::string(size_t(len), char('a' + len % 26)) + char(len);
       return s;
     }, 4000},
    {"skewed bytes (dynamic codes)", [] {
       std::string s = noise(40000, 5);
       for (auto& c : s) c = char("aaaaaaaabbbbccd"[uint8_t(c) % 15]);
       return s;
     }, 40000 / 3},
};

class DeflateRoundTrip : public ::testing::TestWithParam<Input> {};

TEST_P(DeflateRoundTrip, BothInflatersGiveTheBytesBack) {
  const std::string data = GetParam().make();
  const std::string packed = rt::deflateRaw(data);
  EXPECT_LE(packed.size(), GetParam().atMost);
  std::string back, why;
  ASSERT_EQ(rt::inflateRaw(packed, data.size(), back, &why), rt::InflateResult::Ok) << why;
  EXPECT_TRUE(back == data);
  std::string z;
  ASSERT_TRUE(zlibInflate(packed, data.size(), z)) << "zlib refuses the stream or finds bytes after its end";
  EXPECT_TRUE(z == data);
  // One input, one stream.
  EXPECT_EQ(rt::deflateRaw(data), packed);
}

INSTANTIATE_TEST_SUITE_P(Inputs, DeflateRoundTrip, ::testing::ValuesIn(kInputs));

TEST(Inflate, StopsAtTheCapAndSaysSo) {
  const std::string data = noise(1000, 9);
  const std::string packed = rt::deflateRaw(data);
  std::string out, why;
  EXPECT_EQ(rt::inflateRaw(packed, 1000, out, &why), rt::InflateResult::Ok) << why;
  EXPECT_EQ(out.size(), 1000u);
  EXPECT_EQ(rt::inflateRaw(packed, 999, out, &why), rt::InflateResult::TooLarge);
  EXPECT_NE(why.find("more than 999 bytes"), std::string::npos) << why;
  EXPECT_TRUE(out.empty());
  // A small stream of a gigabyte of zeros is stopped at the cap, its output buffer the cap's size.
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string zeros(1 << 20, '\0');
  std::vector<Bytef> deflated(1 << 20);
  z.next_out = deflated.data();
  z.avail_out = uInt(deflated.size());
  for (int i = 0; i < 1024; ++i) {
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = uInt(zeros.size());
    ASSERT_EQ(deflate(&z, i == 1023 ? Z_FINISH : Z_NO_FLUSH), i == 1023 ? Z_STREAM_END : Z_OK);
  }
  const std::string bomb(deflated.begin(), deflated.end() - z.avail_out);
  deflateEnd(&z);
  EXPECT_EQ(rt::inflateRaw(bomb, 65536, out, &why), rt::InflateResult::TooLarge) << why;
}

TEST(Inflate, RefusesDamagedStreamsWithAReason) {
  const std::string good = rt::deflateRaw(noise(3000, 4) + std::string(3000, 'q'));
  struct Damaged {
    const char* name;
    std::string bytes;
  };
  const Damaged cases[] = {
      {"nothing", ""},
      {"a block of the reserved type", std::string("\x07", 1)},
      {"a stored block whose length check fails", std::string("\x01\x05\x00\x00\x00hello", 10)},
      {"a stored block longer than the data", std::string("\x01\x05\x00\xfa\xffh", 6)},
      // A fixed block whose first code is a match one byte back, before anything was written.
      {"a distance before the start", std::string("\x03\x02\x00", 3)},
      {"cut to half", good.substr(0, good.size() / 2)},
  };
  for (const Damaged& c : cases) {
    // A stream stopped by the cap just before must not make the next fault read as one.
    std::string out, why;
    ASSERT_EQ(rt::inflateRaw(good, 10, out, &why), rt::InflateResult::TooLarge);
    EXPECT_EQ(rt::inflateRaw(c.bytes, 65536, out, &why), rt::InflateResult::Damaged) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_EQ(why.find('\n'), std::string::npos) << c.name;
  }
}

}  // namespace
