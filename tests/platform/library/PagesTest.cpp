// The library's pages: one density loaded, each page decoded when first drawn (or by workers),
// pixels the same as the general PNG reader gives, let go and decoded again, damage found safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/PagePng.h"
#include "platform/display/Shape.h"
#include "platform/library/Library.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

bool samePixels(const rt::BitmapData& a, const rt::BitmapData& b) {
  return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() && a.density() == b.density() &&
         std::equal(a.pixels(), a.pixels() + size_t(a.pixelWidth()) * size_t(a.pixelHeight()), b.pixels());
}

// The page as the general reader (the one for pictures from outside) decodes it.
std::shared_ptr<rt::BitmapData> reference(const rt::AtlasPage& page) {
  std::string why;
  auto b = rt::BitmapData::loadPng(page.path(), page.density(), &why);
  EXPECT_TRUE(b) << why;
  return b;
}

// The small art of the art compiler's tests, compiled into a folder of its own.
class FixtureArt {
 public:
  FixtureArt() {
    std::ostringstream cmd;
    cmd << "'" << (testpaths::binaryDir() / "tools/artc/artc").string() << "' --in '"
        << (testpaths::fixtures() / "artc/good").string() << "' --out '" << dir_.path().string() << "' > /dev/null 2>&1";
    ok_ = std::system(cmd.str().c_str()) == 0;
  }
  bool ok() const { return ok_; }
  fs::path dir() const { return dir_.path(); }

 private:
  testpaths::TempDir dir_;
  bool ok_ = false;
};

const rt::AtlasPage* pageOf(const rt::Library& lib, const char* drawing) {
  const rt::DrawingDef* d = lib.drawing(drawing);
  return d ? d->page.get() : nullptr;
}

std::set<const rt::AtlasPage*> decodedPages(const rt::Library& lib) {
  std::set<const rt::AtlasPage*> out;
  for (auto& p : lib.pages())
    if (p->decoded()) out.insert(p.get());
  return out;
}

TEST(LibraryPages, BuiltPagesDecodeToThePixelsTheGeneralReaderGives) {
  // Every 1x page; of the 2x ones (the same reader, four times the pixels) the first of each kind.
  for (int density : {1, 2}) {
    rt::Library lib;
    std::string why;
    ASSERT_TRUE(lib.load(testpaths::artDir().string(), density, &why)) << why;
    EXPECT_EQ(lib.density(), density);
    ASSERT_FALSE(lib.pages().empty());
    std::set<std::string> kinds;
    for (auto& page : lib.pages()) {
      const std::string kind = fs::path(page->path()).filename().string().substr(0, 5);
      if (density == 2 && !kinds.insert(kind).second) continue;
      EXPECT_EQ(page->density(), density);
      auto ref = reference(*page);
      ASSERT_TRUE(ref);
      EXPECT_TRUE(samePixels(page->bitmap(), *ref)) << page->path();
      EXPECT_EQ(page->error(), "");
      page->release();  // one page in memory at a time
    }
  }
}

TEST(LibraryPages, ArtMeasuresTheSameWhicheverDensityIsLoaded) {
  // Bounds, font metrics and advances come from one raster, so layout, hit areas and the game's
  // sums do not depend on the pages in memory.
  rt::Library one, two;
  std::string why;
  ASSERT_TRUE(one.load(testpaths::artDir().string(), 1, &why)) << why;
  ASSERT_TRUE(two.load(testpaths::artDir().string(), 2, &why)) << why;
  int drawings = 0;
  for (int i = 0; one.drawing(i); ++i, ++drawings) {
    const rt::DrawingDef &a = *one.drawing(i), &b = *two.drawing(i);
    ASSERT_EQ(a.id, b.id);
    rt::Rect ra = a.bounds(), rb = b.bounds();
    EXPECT_TRUE(ra.x == rb.x && ra.y == rb.y && ra.width == rb.width && ra.height == rb.height) << a.id;
    // Whatever shows at 2x shows at 1x too, each from its own page.
    EXPECT_EQ(a.page == nullptr, b.page == nullptr) << a.id;
    if (a.page) {
      EXPECT_EQ(a.page->density(), 1) << a.id;
      EXPECT_EQ(b.page->density(), 2) << a.id;
    }
  }
  EXPECT_GT(drawings, 100);
  int faces = 0;
  for (std::string family : {"DejaVu Sans", "Comic Neue"})
    for (bool bold : {false, true})
      for (double size = 1; size <= 150; size += 1) {
        const rt::FontFaceDef* a = one.font(family, size, bold);
        const rt::FontFaceDef* b = two.font(family, size, bold);
        ASSERT_EQ(a == nullptr, b == nullptr);
        if (!a || a->size != size || a->bold != bold) continue;
        ++faces;
        EXPECT_EQ(a->ascent, b->ascent);
        EXPECT_EQ(a->descent, b->descent);
        EXPECT_EQ(a->lineHeight, b->lineHeight);
        ASSERT_EQ(a->glyphs.size(), b->glyphs.size());
        for (auto& [cp, g] : a->glyphs) ASSERT_EQ(g.advance, b->glyphs.at(cp).advance) << family << " " << size << " " << cp;
      }
  EXPECT_GT(faces, 0);
}

TEST(LibraryPages, NothingIsDecodedBeforeItIsDrawnAndThenOnlyWhatIsDrawn) {
  rt::Library lib;
  std::string why;
  ASSERT_TRUE(lib.load(testpaths::artDir().string(), &why)) << why;
  EXPECT_TRUE(decodedPages(lib).empty());
  // Any drawing of an ordinary page, drawn as the stage draws it.
  const rt::DrawingDef* d = nullptr;
  for (int i = 0; lib.drawing(i) && !d; ++i)
    if (lib.drawing(i)->page && !lib.drawing(i)->page->drawnOnce()) d = lib.drawing(i);
  ASSERT_TRUE(d);
  rt::Shape shape(d);
  rt::Rect b = d->bounds();
  rt::BitmapData target(int(b.width) + 2, int(b.height) + 2, true, 0);
  target.draw(shape, rt::Matrix::translation(1 - b.x, 1 - b.y));
  EXPECT_EQ(decodedPages(lib), std::set<const rt::AtlasPage*>{d->page.get()});
  int ink = 0;
  for (int y = 0; y < target.height(); ++y)
    for (int x = 0; x < target.width(); ++x) ink += target.getPixel32(x, y) != 0;
  EXPECT_GT(ink, 0) << d->id;
}

TEST(LibraryPages, DecodePagesForTakesNestedClipsAndTextFaces) {
  FixtureArt art;
  ASSERT_TRUE(art.ok());
  struct Case {
    const char* clip;
    std::vector<const char*> pagesOf;  // drawings whose pages come in; "text" for the glyph page
  };
  for (const Case& c : {Case{"Titled", {"text"}}, Case{"Anim", {"shapes.svg#red", "text"}},
                         Case{"Backdrop", {"backdrop.svg#sea", "plain.svg#sq"}}, Case{"Anim/spark", {"shapes.svg#dot"}}}) {
    rt::Library lib;
    std::string why;
    ASSERT_TRUE(lib.load(art.dir().string(), &why)) << why;
    std::set<const rt::AtlasPage*> want;
    for (const char* of : c.pagesOf)
      want.insert(std::string(of) == "text" ? lib.font("Comic Neue", 20, true)->page.get() : pageOf(lib, of));
    lib.decodePagesFor({c.clip});
    EXPECT_EQ(decodedPages(lib), want) << c.clip;
  }
}

TEST(LibraryPages, DrawnOncePagesAreLetGoAndDecodedAgainWhenWanted) {
  FixtureArt art;
  ASSERT_TRUE(art.ok());
  for (int density : {1, 2}) {
    rt::Library lib;
    std::string why;
    ASSERT_TRUE(lib.load(art.dir().string(), density, &why)) << why;
    lib.decodeAll();
    EXPECT_EQ(decodedPages(lib).size(), lib.pages().size());
    const rt::AtlasPage* sea = pageOf(lib, "backdrop.svg#sea");
    ASSERT_TRUE(sea && sea->drawnOnce());
    lib.releaseDrawnOncePages();
    EXPECT_FALSE(sea->decoded());
    EXPECT_EQ(decodedPages(lib).size(), lib.pages().size() - 1);
    // Drawn again, it comes back whole.
    auto ref = reference(*sea);
    ASSERT_TRUE(ref);
    EXPECT_TRUE(samePixels(sea->bitmap(), *ref));
  }
}

TEST(LibraryPages, WorkersDecodeWhileTheGameDrawsAndLeaveDrawnOncePagesAlone) {
  for (int round = 0; round < 3; ++round) {
    rt::Library lib;
    std::string why;
    ASSERT_TRUE(lib.load(testpaths::artDir().string(), &why)) << why;
    lib.decodeInBackground();
    // The game draws from the pages at once, racing the workers for them.
    for (auto& page : lib.pages()) {
      if (page->drawnOnce()) continue;
      auto ref = reference(*page);
      ASSERT_TRUE(ref);
      EXPECT_TRUE(samePixels(page->bitmap(), *ref)) << page->path();
    }
    for (auto& page : lib.pages()) {
      if (page->drawnOnce()) {
        EXPECT_FALSE(page->decoded()) << page->path();
      }
    }
    // Clearing stops and joins the workers, even mid-way on a fresh start.
    ASSERT_TRUE(lib.clear(&why)) << why;
    ASSERT_TRUE(lib.load(testpaths::artDir().string(), &why)) << why;
    lib.decodeInBackground();
    ASSERT_TRUE(lib.clear(&why)) << why;
    EXPECT_TRUE(lib.pages().empty());
  }
}

// Pages asked for by clip join the workers' queue, drawn-once ones too; a load or a clear stops
// the decoding ahead.
TEST(LibraryPages, WorkersTakeTheNamedClipsPagesDrawnOnceOnesToo) {
  FixtureArt art;
  ASSERT_TRUE(art.ok());
  rt::Library lib;
  std::string why;
  ASSERT_TRUE(lib.load(art.dir().string(), &why)) << why;
  EXPECT_FALSE(lib.decodesAhead());
  const rt::AtlasPage* sea = pageOf(lib, "backdrop.svg#sea");
  ASSERT_TRUE(sea && sea->drawnOnce());
  EXPECT_EQ(lib.pagesFor({"Backdrop"}).size(), 2u);  // its own page and the shared square's
  EXPECT_EQ(lib.pagesFor({"Anim/spark"}, true).size(), 1u);
  lib.decodeInBackground();
  EXPECT_TRUE(lib.decodesAhead());
  lib.decodeInBackgroundFor({"Backdrop"});
  // Asking for the pixels waits for a worker at it; every page ends decoded once.
  auto ref = reference(*sea);
  ASSERT_TRUE(ref);
  EXPECT_TRUE(samePixels(sea->bitmap(), *ref));
  for (auto& page : lib.pages()) EXPECT_TRUE(samePixels(page->bitmap(), *reference(*page))) << page->path();
  EXPECT_TRUE(lib.pagesFor({"Anim", "Backdrop", "Titled"}).empty());
  ASSERT_TRUE(lib.load(art.dir().string(), &why)) << why;
  EXPECT_FALSE(lib.decodesAhead());
}

TEST(LibraryPages, APageDamagedAfterLoadingShowsNothingAndSaysWhy) {
  FixtureArt art;
  ASSERT_TRUE(art.ok());
  rt::Library lib;
  std::string why;
  ASSERT_TRUE(lib.load(art.dir().string(), &why)) << why;
  const rt::AtlasPage* red = pageOf(lib, "shapes.svg#red");
  const rt::AtlasPage* sea = pageOf(lib, "backdrop.svg#sea");
  ASSERT_TRUE(red && sea && red != sea);
  // One page cut short, one gone.
  const std::string bytes = [&] {
    std::ifstream in(red->path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  std::ofstream(red->path(), std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  fs::remove(sea->path());
  for (const rt::AtlasPage* page : {red, sea}) {
    const rt::BitmapData& px = page->bitmap();
    EXPECT_EQ(px.pixelWidth(), page->pixelWidth());
    EXPECT_EQ(px.pixelHeight(), page->pixelHeight());
    EXPECT_TRUE(std::all_of(px.pixels(), px.pixels() + size_t(px.pixelWidth()) * size_t(px.pixelHeight()),
                            [](uint32_t p) { return p == 0; }))
        << page->path();
    EXPECT_NE(page->error().find(page->path()), std::string::npos) << page->error();
  }
  EXPECT_NE(red->error().find("damaged"), std::string::npos) << red->error();
  EXPECT_NE(sea->error().find("cannot open"), std::string::npos) << sea->error();
  // Text still draws from its own page.
  const rt::FontFaceDef* face = lib.font("Comic Neue", 20, true);
  ASSERT_TRUE(face && face->page);
  EXPECT_TRUE(samePixels(face->page->bitmap(), *reference(*face->page)));
}

TEST(LibraryPages, APageDrawnBeforeItsFileCameShowsItsPixelsOnceTheFailedAreForgotten) {
  FixtureArt art;
  ASSERT_TRUE(art.ok());
  rt::Library probe;
  std::string why;
  ASSERT_TRUE(probe.load(art.dir().string(), &why)) << why;
  const std::string path = pageOf(probe, "shapes.svg#red")->path();
  ASSERT_TRUE(probe.clear(&why)) << why;
  const std::string whole = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  // Only the signature and the header, as a page still on its way stands.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, 33);
  rt::Library lib;
  ASSERT_TRUE(lib.load(art.dir().string(), &why)) << why;
  const rt::AtlasPage* red = pageOf(lib, "shapes.svg#red");
  const rt::AtlasPage* sea = pageOf(lib, "backdrop.svg#sea");
  ASSERT_TRUE(red && sea && red != sea);
  const rt::BitmapData& early = red->bitmap();
  EXPECT_TRUE(std::all_of(early.pixels(), early.pixels() + size_t(early.pixelWidth()) * size_t(early.pixelHeight()),
                          [](uint32_t p) { return p == 0; }));
  EXPECT_FALSE(red->error().empty());
  const rt::BitmapData* seaPixels = &sea->bitmap();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
  // Until forgotten, the clear pixels stay.
  EXPECT_TRUE(red->decoded());
  lib.forgetFailedPages();
  EXPECT_FALSE(red->decoded());
  EXPECT_TRUE(samePixels(red->bitmap(), *reference(*red)));
  EXPECT_EQ(red->error(), "");
  // A page that decoded is left as it was.
  EXPECT_TRUE(sea->decoded());
  EXPECT_EQ(&sea->bitmap(), seaPixels);
}

// --- The page reader on files that are not good pages. ---

uint32_t crc32(const std::string& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string chunk(const std::string& type, const std::string& data) {
  return be32(uint32_t(data.size())) + type + data + be32(crc32(type + data));
}

// A PNG signature and header for an 8-bit RGBA picture of w x h, then `rest`.
std::string pngHeader(uint32_t w, uint32_t h, const std::string& rest) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5)) + rest;
}

std::string withByteFlipped(std::string bytes, size_t at) {
  bytes[at] = char(bytes[at] ^ 1);
  return bytes;
}

TEST(PagePng, RefusesWhatIsNotAGoodPageWithAReason) {
  testpaths::TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;
    const char* sizeFault;    // readPngSize's reason; empty when the header is fine
    const char* decodeFault;  // decodePagePng's reason
  };
  const std::vector<Case> cases = {
      {"not a PNG", "GIF89a and so on", "not a PNG", "not a PNG"},
      {"empty file", "", "not a PNG", "not a PNG"},
      {"too wide", pngHeader(9000, 10, chunk("IEND", "")), "more than 8192", "more than 8192"},
      {"too tall", pngHeader(10, 9000, chunk("IEND", "")), "more than 8192", "more than 8192"},
      // (the header is read for its size alone; decoding checks it)
      {"header with a bad checksum", withByteFlipped(pngHeader(10, 10, chunk("IEND", "")), 32), "", "checksum"},
      {"a header and no pixels", pngHeader(10, 10, chunk("IEND", "")), "", "damaged"},
  };
  for (const Case& c : cases) {
    fs::path file = dir.path() / "page.png";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    int w = 0, h = 0;
    std::string why;
    bool sized = rt::readPngSize(file.string(), &w, &h, &why);
    if (*c.sizeFault) {
      EXPECT_FALSE(sized) << c.what;
      EXPECT_NE(why.find(c.sizeFault), std::string::npos) << c.what << ": " << why;
    } else {
      EXPECT_TRUE(sized) << c.what << ": " << why;
      EXPECT_EQ(w, 10);
      EXPECT_EQ(h, 10);
    }
    why.clear();
    EXPECT_EQ(rt::decodePagePng(file.string(), 1, &why), nullptr) << c.what;
    EXPECT_NE(why.find(c.decodeFault), std::string::npos) << c.what << ": " << why;
    EXPECT_NE(why.find(file.string()), std::string::npos) << c.what << ": " << why;
  }
  std::string why;
  int w, h;
  EXPECT_FALSE(rt::readPngSize((dir.path() / "none.png").string(), &w, &h, &why));
  EXPECT_NE(why.find("cannot open"), std::string::npos) << why;
}

TEST(PagePng, ReadsWhatTheGameWritesBackPremultiplied) {
  // Straight colours through a PNG written by the game itself, at two densities.
  testpaths::TempDir dir;
  rt::BitmapData src(3, 2, true, 0);
  const std::array<uint32_t, 6> straight = {0xFFFF0000, 0x80FF8000, 0x00000000, 0x01FFFFFF, 0xFE102030, 0x40404040};
  for (int i = 0; i < 6; ++i) src.setPixel32(i % 3, i / 3, straight[size_t(i)]);
  fs::path file = dir.path() / "mixed.png";
  std::string why;
  ASSERT_TRUE(src.savePng(file.string(), &why)) << why;
  for (int density : {1, 2}) {
    auto got = rt::decodePagePng(file.string(), density, &why);
    ASSERT_TRUE(got) << why;
    EXPECT_EQ(got->density(), density);
    EXPECT_EQ(got->pixelWidth(), 3);
    EXPECT_EQ(got->pixelHeight(), 2);
    auto ref = rt::BitmapData::loadPng(file.string(), density, &why);
    ASSERT_TRUE(ref) << why;
    EXPECT_TRUE(samePixels(*got, *ref));
  }
  auto got = rt::decodePagePng(file.string(), 1, &why);
  ASSERT_TRUE(got);
  EXPECT_TRUE(samePixels(*got, src));
}

}  // namespace

namespace {

// Glyph pages keep one byte a pixel; what is drawn from them is what the whole page would draw.
TEST(LibraryPages, GlyphPagesKeepAlphaAndDrawWhatTheWholePageWould) {
  rt::Library lib;
  std::string why;
  ASSERT_TRUE(lib.load(testpaths::artDir().string(), 2, &why)) << why;
  const rt::FontFaceDef* face = lib.font("Comic Neue", 20, true);
  ASSERT_TRUE(face && face->page);
  const rt::AtlasPage& page = *face->page;
  auto ref = reference(page);
  ASSERT_TRUE(ref);
  // Scaled, turned and placed off the pixel grid: the filter reads around every sample.
  const rt::Matrix through = rt::Matrix::translation(7.3, 5.6) * rt::Matrix::rotationDeg(17) * rt::Matrix::scaling(1.37, 0.81);
  const rt::ColorTransform tint{0.2f, 0.6f, 0.9f, 0.8f};
  int glyphs = 0;
  for (uint32_t cp : {uint32_t('A'), uint32_t('g'), uint32_t('0'), uint32_t('!')}) {
    auto it = face->glyphs.find(cp);
    ASSERT_NE(it, face->glyphs.end()) << cp;
    const rt::PixelRect& r = it->second.region;
    const rt::BitmapData* one = page.glyph(r);
    ASSERT_NE(one, nullptr) << "a glyph page of white pixels is kept as alpha";
    ASSERT_EQ(one->pixelWidth(), r.w);
    ASSERT_EQ(one->pixelHeight(), r.h);
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) ASSERT_EQ(one->rawPixel(x, y), ref->rawPixel(r.x + x, r.y + y)) << cp;
    rt::BitmapData fromWhole(60, 60, true, 0x00000000, 2), fromGlyph(60, 60, true, 0x00000000, 2);
    fromWhole.fillRect(fromWhole.rect(), 0xFF336699);
    fromGlyph.fillRect(fromGlyph.rect(), 0xFF336699);
    fromWhole.drawRegion(*ref, r, through, tint, true);
    fromGlyph.drawRegion(*one, {0, 0, r.w, r.h}, through, tint, true);
    EXPECT_TRUE(samePixels(fromWhole, fromGlyph)) << cp;
    ++glyphs;
  }
  EXPECT_EQ(glyphs, 4);
  // Asked for whole (tests, tools), the page is the file's pixels.
  EXPECT_TRUE(samePixels(page.bitmap(), *ref));
  // Pages of drawings stay whole.
  for (auto& p : lib.pages()) {
    bool drawsShapes = false;
    for (int i = 0; lib.drawing(i); ++i) drawsShapes = drawsShapes || lib.drawing(i)->page == p;
    if (drawsShapes) {
      EXPECT_EQ(p->glyph({0, 0, 1, 1}), nullptr) << p->path();
    }
  }
}

TEST(LibraryPages, AGlyphPageThatIsNotWhiteIsKeptWhole) {
  FixtureArt art;
  ASSERT_TRUE(art.ok());
  std::string why;
  std::string path;
  int w = 0, h = 0;
  rt::Library lib;
  ASSERT_TRUE(lib.load(art.dir().string(), &why)) << why;
  for (auto& p : lib.pages())
    if (fs::path(p->path()).filename().string().rfind("glyphs", 0) == 0) path = p->path();
  ASSERT_FALSE(path.empty()) << "the fixture has a glyph page";
  ASSERT_TRUE(rt::readPngSize(path, &w, &h, &why)) << why;
  ASSERT_TRUE(lib.clear(&why)) << why;
  // The same size, one pixel coloured.
  rt::BitmapData coloured(w, h, true, 0x00000000);
  coloured.setPixel32(1, 1, 0xFF20C040);
  coloured.setPixel32(2, 1, 0x80FFFFFF);
  ASSERT_TRUE(coloured.savePng(path, &why)) << why;
  ASSERT_TRUE(lib.load(art.dir().string(), &why)) << why;
  for (auto& p : lib.pages()) {
    if (p->path() != path) continue;
    EXPECT_EQ(p->glyph({0, 0, 4, 4}), nullptr);
    EXPECT_TRUE(samePixels(p->bitmap(), *reference(*p)));
    EXPECT_TRUE(p->error().empty()) << p->error();
  }
}

TEST(PagePng, ReadsAWhitePageAsAlphaAndRefusesAColouredOne) {
  testpaths::TempDir dir;
  rt::BitmapData white(3, 2, true, 0);
  const std::array<uint32_t, 6> alphas = {0xFF, 0x80, 0x00, 0x01, 0xFE, 0x40};
  for (int i = 0; i < 6; ++i) white.setPixel32(i % 3, i / 3, alphas[size_t(i)] << 24 | 0xFFFFFF);
  const fs::path file = dir.path() / "white.png";
  std::string why;
  ASSERT_TRUE(white.savePng(file.string(), &why)) << why;
  std::vector<uint8_t> alpha;
  ASSERT_TRUE(rt::decodePageAlphaPng(file.string(), 3, 2, &alpha, &why)) << why;
  EXPECT_EQ(alpha, std::vector<uint8_t>(alphas.begin(), alphas.end()));
  // The size the library gives must be the file's.
  EXPECT_FALSE(rt::decodePageAlphaPng(file.string(), 2, 3, &alpha, &why));
  white.setPixel32(2, 1, 0xFFFFFFFE);
  ASSERT_TRUE(white.savePng(file.string(), &why)) << why;
  why.clear();
  EXPECT_FALSE(rt::decodePageAlphaPng(file.string(), 3, 2, &alpha, &why));
  EXPECT_NE(why.find("not white"), std::string::npos) << why;
}

}  // namespace
