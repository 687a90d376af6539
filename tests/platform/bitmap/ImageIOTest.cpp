// PNG out and PNG/JPEG in.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fstream>

#include "BitmapFixture.h"
#include "support/TestPaths.h"

using rt::BitmapData;

namespace {

// Reads a whole file as bytes. A file that won't open gives an empty vector instead of an error,
// so callers assert that the save worked before they read.
std::vector<uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // istreambuf_iterator hands over raw characters; a formatted istream_iterator would skip bytes
  // that look like whitespace and corrupt the image.
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Write callback for stb_image_write. It appends because the encoder may deliver one image in
// several calls; ctx must point to a std::vector<uint8_t>.
void appendBytes(void* ctx, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(ctx);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Straight colours with every kind of alpha, faint ones included.
const std::vector<uint32_t> kStraight = {0xFFFF0000, 0x80FF8040, 0x01FF8040, 0x00000000,
                                         0x7F123456, 0xFE010203, 0x03FFFFFF, 0xC0808080};

TEST(Png, RoundTripGivesTheSameStraightPixels) {
  testpaths::TempDir dir;
  BitmapData b(4, 2, true, 0);
  for (int i = 0; i < 8; ++i) b.setPixel32(i % 4, i / 4, kStraight[size_t(i)]);
  // The reference is read back from the bitmap, not taken from kStraight, since premultiplied
  // storage loses colour at low alpha: with alpha 1 a stored channel can only be 0 or 1, so the
  // green 0x80 of 0x01FF8040 cannot survive.
  std::vector<uint32_t> before;
  for (int i = 0; i < 8; ++i) before.push_back(b.getPixel32(i % 4, i / 4));

  std::string path = (dir.path() / "round.png").string(), why;
  ASSERT_TRUE(b.savePng(path, &why)) << why;
  auto back = BitmapData::loadPng(path, 1, &why);
  ASSERT_TRUE(back) << why;
  EXPECT_TRUE(back->transparent());
  EXPECT_EQ(back->width(), 4);
  EXPECT_EQ(back->height(), 2);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bitmaptest::hex(back->getPixel32(i % 4, i / 4)), bitmaptest::hex(before[size_t(i)])) << i;
  // The stored pixels must match too, not just their straight form.
  EXPECT_EQ(bitmaptest::dump(*back), bitmaptest::dump(b));
  // what the file holds is straight alpha: the opaque red and the half-transparent orange as given
  EXPECT_EQ(back->getPixel32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(back->getPixel32(1, 0), 0x80FF8040u);
}

// A read picture is ink all over: a blended copy of it must show every pixel, not only what the
// compositor saw drawn.
TEST(Png, AReadPictureShowsWhenLaidOverAnother) {
  testpaths::TempDir dir;
  BitmapData b(4, 2, true, 0);
  b.setPixel32(3, 1, 0xFF00FF00);
  std::string path = (dir.path() / "ink.png").string();
  ASSERT_TRUE(b.savePng(path));
  // Both ways in, from a path and from bytes in memory, have to mark the picture as inked.
  for (auto back : {BitmapData::loadPng(path, 1), BitmapData::decodeImage(readFile(path))}) {
    ASSERT_TRUE(back);
    // Starts opaque black, so a skipped pixel would read 0xFF000000 instead of green.
    BitmapData view(4, 2, false, 0xFF000000);
    view.copyPixels(*back, {0, 0, 4, 2}, {0, 0}, true);
    EXPECT_EQ(bitmaptest::hex(view.getPixel32(3, 1)), bitmaptest::hex(0xFF00FF00u));
  }
}

TEST(Png, OpaqueBitmapSavesOpaqueAndDensityKeepsDevicePixels) {
  testpaths::TempDir dir;
  // The colour has alpha 0, which a bitmap without transparency must ignore: it reads back as
  // 0xFF336699.
  BitmapData o(2, 1, false, 0x00336699);
  std::string path = (dir.path() / "o.png").string();
  ASSERT_TRUE(o.savePng(path));
  auto back = BitmapData::loadPng(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getPixel32(1, 0), 0xFF336699u);

  // 3 x 2 at density 2 is 6 x 4 device pixels, and the file holds all of those.
  BitmapData page(3, 2, true, 0, 2);
  page.fillRect({1, 0, 1, 1}, 0xFF00FF00);
  ASSERT_TRUE(page.savePng(path));
  auto two = BitmapData::loadPng(path, 2);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->density(), 2);
  EXPECT_EQ(two->width(), 3);
  EXPECT_EQ(two->pixelWidth(), 6);
  EXPECT_EQ(bitmaptest::dump(*two), bitmaptest::dump(page));
  // The same file at density 1 is 6 wide. The filled unit at (1, 0) covered device columns 2 and 3
  // and rows 0 and 1, so (2, 1) is green here.
  auto one = BitmapData::loadPng(path, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->width(), 6);
  EXPECT_EQ(one->getPixel32(2, 1), 0xFF00FF00u);
}

TEST(Png, OddPixelSizeAtDensityTwoKeepsEveryPixel) {
  // Two equal rows of red, green, blue; three columns cannot be split evenly into blocks of two.
  uint8_t rgba[2][3 * 4] = {{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255},
                            {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}};
  std::vector<uint8_t> png;
  // The last argument is the row stride in bytes: 3 pixels of 4 bytes.
  ASSERT_TRUE(stbi_write_png_to_func(appendBytes, &png, 3, 2, 4, rgba, 12));
  auto b = BitmapData::decodeImage(png);
  ASSERT_TRUE(b);
  testpaths::TempDir dir;
  ASSERT_TRUE(b->savePng((dir.path() / "odd.png").string()));
  b = BitmapData::loadPng((dir.path() / "odd.png").string(), 2);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->pixelWidth(), 3);
  EXPECT_EQ(b->pixelHeight(), 2);
  EXPECT_EQ(b->width(), 2);  // rounded up
  EXPECT_EQ(b->height(), 1);
  EXPECT_EQ(b->rawPixel(2, 1), 0xFF0000FFu);
  // This block starts at device column 2 and its second column would be 3, past the edge, yet it
  // must still read the blue pixel.
  EXPECT_EQ(b->getPixel32(1, 0), 0xFF0000FFu);
  BitmapData view(2, 1, true, 0);
  view.draw(*b, {}, {}, true);
  // the first block averages red and green; the half block's centre lies off the picture
  EXPECT_PIXELS(view, {0xFF808000, 0});
}

TEST(Png, SaveFailsWithAReason) {
  BitmapData b(2, 2);
  std::string why;
  // Saving does not create missing folders, and the message has to name the path.
  EXPECT_FALSE(b.savePng("/nonexistent-folder/deeper/x.png", &why));
  EXPECT_NE(why.find("/nonexistent-folder/deeper/x.png"), std::string::npos) << why;
  testpaths::TempDir dir;
  // Cleared so that text left by the previous failure cannot satisfy the check below.
  why.clear();
  EXPECT_FALSE(b.savePng(dir.path().string(), &why)) << "a folder is not a file";
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(b.savePng("/nonexistent-folder/y.png")) << "no error text asked for";
}

TEST(Png, LoadFailsWithAReason) {
  testpaths::TempDir dir;
  std::string why;
  EXPECT_FALSE(BitmapData::loadPng((dir.path() / "missing.png").string(), 1, &why));
  EXPECT_NE(why.find("missing.png"), std::string::npos) << why;

  BitmapData b(5, 5, true, 0x80FF0000);
  std::string good = (dir.path() / "good.png").string();
  ASSERT_TRUE(b.savePng(good));
  std::vector<uint8_t> bytes = readFile(good);
  // Keeps the first half only: the PNG signature is intact but the end of the file is missing, so
  // failure must come from more than a signature check.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
  std::string half = (dir.path() / "half.png").string();
  std::ofstream(half, std::ios::binary).write(reinterpret_cast<char*>(cut.data()), std::streamsize(cut.size()));
  why.clear();
  EXPECT_FALSE(BitmapData::loadPng(half, 1, &why));
  EXPECT_NE(why.find("half.png"), std::string::npos) << why;
}

// Covers empty input, plain text, a bare signature, a run of 0xFF and another image format; each
// must fail and also leave a reason.
TEST(DecodeImage, RejectsWhatIsNotAPicture) {
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {'h', 'e', 'l', 'l', 'o'},
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},  // signature only
      std::vector<uint8_t>(300, 0xFF),
      {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},  // not a format we read
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    std::string why;
    EXPECT_FALSE(BitmapData::decodeImage(bad[i], &why)) << i;
    EXPECT_FALSE(why.empty()) << i;
  }
}

TEST(DecodeImage, RefusesPicturesOverTheSizeLimit) {
  testpaths::TempDir dir;
  // 8192 is the longest side accepted; one more is refused, tried once as width and once as
  // height.
  for (auto [w, h, ok] : {std::tuple{8192, 1, true}, {8193, 1, false}, {1, 8193, false}}) {
    BitmapData b(w, h, true, 0);
    std::string path = (dir.path() / "big.png").string(), why;
    // Creating and saving the oversized bitmap must succeed, so that the refusal is decodeImage's
    // own.
    ASSERT_TRUE(b.savePng(path));
    auto img = BitmapData::decodeImage(readFile(path), &why);
    EXPECT_EQ(bool(img), ok) << w << " x " << h;
    if (!ok) {
      EXPECT_NE(why.find("too large"), std::string::npos) << why;
    }
  }
}

TEST(DecodeImage, ReadsJpegAsOpaqueColour) {
  std::vector<uint8_t> rgb(16 * 16 * 3);
  // One flat colour, so that lossy JPEG coding shifts each channel only slightly; the checks below
  // allow 3 either way.
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 100, rgb[i + 2] = 50;
  std::vector<uint8_t> jpg;
  ASSERT_TRUE(stbi_write_jpg_to_func(appendBytes, &jpg, 16, 16, 3, rgb.data(), 95));
  std::string why;
  auto img = BitmapData::decodeImage(jpg, &why);
  ASSERT_TRUE(img) << why;
  EXPECT_EQ(img->width(), 16);
  uint32_t p = img->getPixel32(8, 8);
  EXPECT_EQ(p >> 24, 255u);
  EXPECT_NEAR(double((p >> 16) & 255), 200, 3);
  EXPECT_NEAR(double((p >> 8) & 255), 100, 3);
  EXPECT_NEAR(double(p & 255), 50, 3);
}

}  // namespace
