// PNG out and PNG/JPEG in.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fstream>

#include "BitmapFixture.h"
#include "support/TestPaths.h"

using rt::BitmapData;

namespace {

// Checks that bitmaps survive being saved as PNG and read back, and that encoded PNG and JPEG
// bytes either decode to the right pixels or are refused with a reason. Pictures come from the
// bitmap's own save, from the stb writers collecting into a byte vector, or from fixture files.
// They are read by path with a chosen density, or from memory with optional size limits. Failure
// tests look at the error text as well as the empty result, so a refusal for the wrong cause is
// noticed. Files are written to a temporary folder made by the test that needs it.
std::vector<uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Callback for the stb writers, which pass the context pointer back with each piece of output. A
// picture may arrive in many pieces, so the bytes are appended and the vector must start empty.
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
  // The reference is what the bitmap returns after storing, not the input list. Pixels are kept
  // premultiplied in 8 bits, so at alpha 1 a channel can hold only 0 or 1, and 0x01FF8040 cannot
  // come back as it was given.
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
  // The stored premultiplied words match too, so saving and loading again does not make the
  // colours drift.
  EXPECT_EQ(bitmaptest::dump(*back), bitmaptest::dump(b));
  // what the file holds is straight alpha: the opaque red and the half-transparent orange as given
  EXPECT_EQ(back->getPixel32(0, 0), 0xFFFF0000u);
  // At alpha 0x80 this colour survives the conversion: 0x40 is stored as 64 * 128 / 255, about 32,
  // and comes back as 32 * 255 / 128 = 63.75, which rounds to 0x40.
  EXPECT_EQ(back->getPixel32(1, 0), 0x80FF8040u);
}

// A read picture is ink all over: a blended copy of it must show every pixel, not only what the
// compositor saw drawn.
TEST(Png, AReadPictureShowsWhenLaidOverAnother) {
  testpaths::TempDir dir;
  BitmapData b(4, 2, true, 0);
  // The single visible pixel sits in the last column of the last row, so a copy that covers less
  // than the full picture misses it.
  b.setPixel32(3, 1, 0xFF00FF00);
  std::string path = (dir.path() / "ink.png").string();
  ASSERT_TRUE(b.savePng(path));
  // Both ways of reading, by path and from memory, have to mark the whole picture as drawn.
  for (auto back : {BitmapData::loadPng(path, 1), BitmapData::decodeImage(readFile(path))}) {
    ASSERT_TRUE(back);
    BitmapData view(4, 2, false, 0xFF000000);
    view.copyPixels(*back, {0, 0, 4, 2}, {0, 0}, true);
    EXPECT_EQ(bitmaptest::hex(view.getPixel32(3, 1)), bitmaptest::hex(0xFF00FF00u));
  }
}

TEST(Png, OpaqueBitmapSavesOpaqueAndDensityKeepsDevicePixels) {
  testpaths::TempDir dir;
  // The fill colour has alpha 0, but the bitmap is opaque, so the pixel must read back as
  // 0xFF336699.
  BitmapData o(2, 1, false, 0x00336699);
  std::string path = (dir.path() / "o.png").string();
  ASSERT_TRUE(o.savePng(path));
  auto back = BitmapData::loadPng(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->getPixel32(1, 0), 0xFF336699u);

  BitmapData page(3, 2, true, 0, 2);
  // In logical units. At density 2 this one pixel fills device columns 2 and 3 of rows 0 and 1.
  page.fillRect({1, 0, 1, 1}, 0xFF00FF00);
  ASSERT_TRUE(page.savePng(path));
  auto two = BitmapData::loadPng(path, 2);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->density(), 2);
  EXPECT_EQ(two->width(), 3);
  EXPECT_EQ(two->pixelWidth(), 6);
  EXPECT_EQ(bitmaptest::dump(*two), bitmaptest::dump(page));
  // The same file read at density 1 has one logical pixel per stored pixel: 6 wide, with the green
  // starting at column 2.
  auto one = BitmapData::loadPng(path, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->width(), 6);
  EXPECT_EQ(one->getPixel32(2, 1), 0xFF00FF00u);
}

TEST(Png, OddPixelSizeAtDensityTwoKeepsEveryPixel) {
  uint8_t rgba[2][3 * 4] = {{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255},
                            {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}};
  std::vector<uint8_t> png;
  // The last argument is the length of a row in bytes, 3 pixels of 4 bytes.
  ASSERT_TRUE(stbi_write_png_to_func(appendBytes, &png, 3, 2, 4, rgba, 12));
  auto b = BitmapData::decodeImage(png);
  ASSERT_TRUE(b);
  testpaths::TempDir dir;
  ASSERT_TRUE(b->savePng((dir.path() / "odd.png").string()));
  // Three device columns at density 2 are one and a half logical pixels. The width rounds up to 2
  // while the device width stays 3, so the last column is not lost.
  b = BitmapData::loadPng((dir.path() / "odd.png").string(), 2);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->pixelWidth(), 3);
  EXPECT_EQ(b->pixelHeight(), 2);
  EXPECT_EQ(b->width(), 2);  // rounded up
  EXPECT_EQ(b->height(), 1);
  EXPECT_EQ(b->rawPixel(2, 1), 0xFF0000FFu);
  // Logical pixel 1 begins at device column 2, the blue one.
  EXPECT_EQ(b->getPixel32(1, 0), 0xFF0000FFu);
  BitmapData view(2, 1, true, 0);
  // The first block holds two red and two green pixels, and 255 / 2 rounds to 0x80 in each
  // channel. The second spans device columns 2 and 3, so its centre is at 3, exactly the right
  // edge, and nothing is drawn there.
  view.draw(*b, {}, {}, true);
  // the first block averages red and green; the half block's centre lies off the picture
  EXPECT_PIXELS(view, {0xFF808000, 0});
}

TEST(Png, SaveFailsWithAReason) {
  BitmapData b(2, 2);
  std::string why;
  EXPECT_FALSE(b.savePng("/nonexistent-folder/deeper/x.png", &why));
  EXPECT_NE(why.find("/nonexistent-folder/deeper/x.png"), std::string::npos) << why;
  testpaths::TempDir dir;
  why.clear();
  // The path names an existing folder, so it is the opening or writing of the file that must fail
  // and be reported.
  EXPECT_FALSE(b.savePng(dir.path().string(), &why)) << "a folder is not a file";
  EXPECT_FALSE(why.empty());
  // The error text is optional; a failed save without it must still return false.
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
  // Half of a valid file keeps the signature and header, so the failure has to come from the
  // missing data rather than from an unknown format.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
  std::string half = (dir.path() / "half.png").string();
  // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
  // before the load below.
  std::ofstream(half, std::ios::binary).write(reinterpret_cast<char*>(cut.data()), std::streamsize(cut.size()));
  why.clear();
  EXPECT_FALSE(BitmapData::loadPng(half, 1, &why));
  EXPECT_NE(why.find("half.png"), std::string::npos) << why;
}

TEST(DecodeImage, RejectsWhatIsNotAPicture) {
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {'h', 'e', 'l', 'l', 'o'},
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},  // signature only
      std::vector<uint8_t>(300, 0xFF),
      {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0},  // not a format we read
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    // A new string for each input, so a reason left by an earlier one cannot pass for this one's.
    std::string why;
    EXPECT_FALSE(BitmapData::decodeImage(bad[i], &why)) << i;
    EXPECT_FALSE(why.empty()) << i;
  }
}

TEST(DecodeImage, RefusesPicturesOverTheSizeLimit) {
  testpaths::TempDir dir;
  // 8192 is the last side accepted by default and 8193 the first refused, checked for width and
  // height separately. The bitmap itself may be larger: creating and saving it succeeds, and the
  // limit applies on decoding.
  for (auto [w, h, ok] : {std::tuple{8192, 1, true}, {8193, 1, false}, {1, 8193, false}}) {
    BitmapData b(w, h, true, 0);
    std::string path = (dir.path() / "big.png").string(), why;
    ASSERT_TRUE(b.savePng(path));
    auto img = BitmapData::decodeImage(readFile(path), &why);
    EXPECT_EQ(bool(img), ok) << w << " x " << h;
    if (!ok) {
      EXPECT_NE(why.find("too large"), std::string::npos) << why;
    }
  }
}

// JPEG is lossy, so the channels are compared within 3 steps. Alpha must be exactly 255, because
// the format carries none.
TEST(DecodeImage, ReadsJpegAsOpaqueColour) {
  std::vector<uint8_t> rgb(16 * 16 * 3);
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

namespace hostile {

// One flat value in every byte, alpha included, so the file stays small even at the largest side
// allowed and the byte limit does not interfere with the side limit.
std::vector<uint8_t> png(int w, int h) {
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0x80), out;
  EXPECT_TRUE(stbi_write_png_to_func(appendBytes, &out, w, h, 4, rgba.data(), w * 4));
  return out;
}

std::vector<uint8_t> jpg(int w, int h) {
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3, 0x60), out;
  EXPECT_TRUE(stbi_write_jpg_to_func(appendBytes, &out, w, h, 3, rgb.data(), 90));
  return out;
}

// A JPEG whose coded data is most of the file: every pixel its own colour.
std::vector<uint8_t> noisyJpg(int w, int h) {
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3), out;
  uint32_t seed = 99;
  // The fixed seed makes every call return the same bytes, which matters because a caller takes
  // the length from one call and cuts the result of another. Unsigned arithmetic wraps by
  // definition, and the top byte is used because the low bits of such a generator repeat after
  // short periods.
  for (auto& v : rgb) v = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  EXPECT_TRUE(stbi_write_jpg_to_func(appendBytes, &out, w, h, 3, rgb.data(), 90));
  return out;
}

// Takes its own copy and keeps the first bytes. The minimum stops resize from padding a shorter
// file with zeros.
std::vector<uint8_t> cut(std::vector<uint8_t> b, size_t keep) {
  b.resize(std::min(keep, b.size()));
  return b;
}

}  // namespace hostile

TEST(DecodeImage, RefusesHostilePicturesWithAReason) {
  using namespace hostile;
  // Tight limits let tiny pictures reach them: 65 pixels on a side or 4097 bytes is already one
  // too many.
  rt::PictureLimits small;
  small.maxBytes = 4096;
  small.maxSide = 64;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  // Each reason is a piece of text the error must contain. "bytes is too large" tells the byte
  // limit from the side limit, and "cut short" tells missing coded data from a general decoding
  // failure.
  const Case cases[] = {
      // A Huffman table that once wrote past a 257-entry array in another decoder.
      {"a bare Huffman table", {0xff, 0xd8, 0xff, 0xc4, 0xb2, 0x00, 0x00, 0x66, 0xb2}, "JPEG picture does not decode"},
      {"a JPEG cut short", cut(jpg(16, 16), 200), "JPEG"},
      {"a PNG cut short", cut(png(16, 16), 60), "PNG"},
      {"a PNG wider than the limit", png(65, 2), "too large"},
      {"a JPEG taller than the limit", jpg(2, 65), "too large"},
      {"more bytes than the limit", std::vector<uint8_t>(4097, 0xff), "bytes is too large"},
      {"a JPEG signature and nothing else", {0xff, 0xd8, 0xff}, "JPEG"},
      // Decoders fill a picture whose data runs out with grey; a cut PNG is refused, so is this.
      {"a JPEG cut inside its coded data", cut(noisyJpg(32, 32), noisyJpg(32, 32).size() * 3 / 4), "cut short"},
      {"a JPEG lacking only its end marker", cut(noisyJpg(32, 32), noisyJpg(32, 32).size() - 2), "cut short"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(BitmapData::decodeImage(c.bytes, small, &why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
  // The counterpart to the refusals: sides of exactly 64 are accepted, and the uncut noisy JPEG
  // decodes under the same limits, so its two shortened copies were refused for what they lack.
  std::string why;
  EXPECT_TRUE(BitmapData::decodeImage(png(64, 64), small, &why)) << why;
  EXPECT_TRUE(BitmapData::decodeImage(jpg(64, 3), small, &why)) << why;
  EXPECT_TRUE(BitmapData::decodeImage(noisyJpg(32, 32), small, &why)) << why;
}

TEST(DecodeImage, APngIsReadToItsLastRowAndNoFurther) {
  // After the rows, the stream goes on in a chunk whose checksum is wrong: a reader that inflated
  // past the picture's own size would read it and fail.
  std::string why;
  // The file ends badly on purpose, yet reading must succeed, since the rows are complete before
  // the faulty chunk.
  auto b = BitmapData::decodeImage(readFile(testpaths::fixtures() / "pictures" / "trailing-after-image.png"), &why);
  ASSERT_TRUE(b) << why;
  // A wrong size stops the test here, before the loops read pixels by position.
  ASSERT_EQ(b->width(), 16);
  ASSERT_EQ(b->height(), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(b->getPixel32(x, y), 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 32) << 8 | 200u) << x << "," << y;
}

// The two fixtures: ImageMagick's `convert -size 37x23 plasma:fractal PNG32:plasma.png`, then the
// same picture written again with `-interlace PNG`.
TEST(DecodeImage, AnInterlacedPngGivesThePixelsOfThePlainOne) {
  std::string why;
  auto plain = BitmapData::decodeImage(readFile(testpaths::fixtures() / "pictures" / "plasma.png"), &why);
  ASSERT_TRUE(plain) << why;
  auto laced = BitmapData::decodeImage(readFile(testpaths::fixtures() / "pictures" / "plasma-interlaced.png"), &why);
  ASSERT_TRUE(laced) << why;
  // Interlacing spreads a picture over passes laid out on 8 x 8 tiles. Neither 37 nor 23 is a
  // multiple of 8, so the passes also have to handle partial tiles at the right and bottom edges.
  ASSERT_EQ(plain->width(), 37);
  ASSERT_EQ(plain->height(), 23);
  EXPECT_EQ(bitmaptest::dump(*plain), bitmaptest::dump(*laced));
}

TEST(DecodeImage, ReadsPngColoursAndAlphaStraight) {
  // Bytes in the order red, green, blue, alpha, not premultiplied. The first four must become the
  // word 0xFFFF0000, which would come out blue if red and blue were swapped.
  const uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 255, 128};
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(stbi_write_png_to_func(appendBytes, &bytes, 2, 1, 4, rgba, 8));
  std::string why;
  auto b = BitmapData::decodeImage(bytes, &why);
  ASSERT_TRUE(b) << why;
  EXPECT_EQ(b->getPixel32(0, 0), 0xFFFF0000u);
  uint32_t p = b->getPixel32(1, 0);
  EXPECT_EQ(p >> 24, 128u);
  // Blue 255 at alpha 128 is stored as 128 and converted back on reading, so a small rounding
  // difference is allowed. Alpha is stored as it is and must match exactly.
  EXPECT_NEAR(double(p & 255), 255, 2);
}
