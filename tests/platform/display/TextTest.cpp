/*
 * Checks text measuring, wrapping, face choice, alignment and tinting with a made-up font whose
 * numbers are easy to add up. An "a" advances 6 units, a space 2, and a line is 6 high, so
 * expected widths can be worked out by hand. The fixture registers a regular face at sizes 10 and
 * 20 and a bold one at 10 only. Layout tests read the field's measurements, while drawing tests
 * turn one pixel row into a string of # and dots.
 */
#include <gtest/gtest.h>

#include "Fixture.h"
#include "platform/display/TextField.h"

namespace rt::test {
namespace {

// A hand-made face: every glyph a solid 2 x 4 block standing on the baseline.
class DisplayText : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    Library::instance().addFont(face(10, false));
    Library::instance().addFont(face(20, false));
    Library::instance().addFont(face(10, true));
  }
  static FontFaceDef face(double size, bool bold) {
    FontFaceDef f;
    f.family = "Test";
    f.bold = bold;
    f.size = size;
    f.ascent = 4;
    f.descent = 1;
    f.lineHeight = 6;
    // The page is 2 x 4 units at 2x, hence the glyph region of 4 x 8 page pixels below.
    f.page = std::make_shared<AtlasPage>(std::make_shared<BitmapData>(2, 4, true, 0xFFFFFFFF, 2));
    GlyphDef block;
    block.region = {0, 0, 4, 8};
    // The block is 4 units high, so lifting it by 4 makes its bottom edge rest on the baseline.
    block.offsetY = -4;
    block.advance = 6;
    f.glyphs['a'] = block;
    f.glyphs[0x00E9] = block;  // é
    GlyphDef space;
    space.advance = 2;
    f.glyphs[' '] = space;
    return f;
  }
  static std::shared_ptr<TextField> field(const std::string& text, double boxW, TextFormatDef fmt = {}) {
    fmt.font = "Test";
    // A size of 12 is taken as not chosen and becomes 10, the size of a registered face, so
    // nothing is scaled. A test that really wants 12 can't get it through this helper.
    if (fmt.size == 12) fmt.size = 10;
    auto t = std::make_shared<TextField>();
    t->setFormat(fmt);
    t->setBox(boxW, 20);
    t->setText(text);
    return t;
  }
};

TEST_F(DisplayText, LayoutWidthsLinesAndWrapping) {
  struct Case {
    const char* what;
    std::string text;
    double box;
    bool wrap, multiline;
    double width;
    int lines;
  };
  // Widths come from the advances: "aa aa" is 12 + 2 + 12 = 26, which just fits a box of 26 but
  // breaks in one of 20. The width reported is that of the widest line. In the UTF-8 case the
  // literal is split because an "a" directly after \xA9 would be read as another hex digit.
  const std::vector<Case> cases = {
      {"one word", "aa", 100, false, false, 12, 1},
      {"trailing space not counted", "aa ", 100, false, false, 12, 1},
      {"words fit", "aa aa", 100, true, false, 26, 1},
      {"wrap at each word", "aa aa aa", 20, true, false, 12, 3},
      {"wrap keeps what fits", "aa aa aa", 26, true, false, 26, 2},
      {"no wrap overflows", "aa aa aa", 20, false, false, 40, 1},
      {"word wider than the box stays whole", "aaaaa", 10, true, false, 30, 1},
      {"newline when multiline", "a\naa", 100, false, true, 12, 2},
      {"newline is a space otherwise", "a\naa", 100, false, false, 20, 1},
      {"utf-8 letters", "\xC3\xA9" "a", 100, false, false, 12, 1},
      {"glyphs the atlas lacks take no room", "aZa", 100, false, false, 12, 1},
      {"malformed utf-8 is skipped", "a\xC3", 100, false, false, 6, 1},
      {"empty", "", 100, false, false, 0, 0},
  };
  for (auto& c : cases) {
    TextFormatDef fmt;
    fmt.wordWrap = c.wrap;
    fmt.multiline = c.multiline;
    auto t = field(c.text, c.box, fmt);
    EXPECT_DOUBLE_EQ(t->textWidth(), c.width) << c.what;
    EXPECT_EQ(t->numLines(), c.lines) << c.what;
    EXPECT_DOUBLE_EQ(t->textHeight(), 6.0 * c.lines) << c.what;
  }
}

TEST_F(DisplayText, NearestRasterisedSizeIsScaled) {
  struct Case { double size; bool bold; double faceSize; bool faceBold; };
  // Size 15 is equally far from both regular faces and takes the larger. Bold at 30 gets the size
  // 10 face although a regular 20 is nearer, so weight counts before size.
  for (Case c : {Case{12, false, 10, false}, Case{16, false, 20, false}, Case{15, false, 20, false},
                 Case{40, false, 20, false}, Case{30, true, 10, true}}) {
    const FontFaceDef* f = Library::instance().font("Test", c.size, c.bold);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size, c.faceSize) << c.size;
    EXPECT_EQ(f->bold, c.faceBold) << c.size;
  }
  EXPECT_EQ(Library::instance().font("Nope", 10, false), nullptr);
  TextFormatDef fmt;
  fmt.size = 30;  // the 20 face, scaled by 1.5
  EXPECT_DOUBLE_EQ(field("aa", 100, fmt)->textWidth(), 18);
}

TEST_F(DisplayText, AlignmentPlacesTheLineInTheBoxTintedWithTheColour) {
  struct Case { TextAlign align; int firstColumn; };
  for (Case c : {Case{TextAlign::Left, 0}, Case{TextAlign::Center, 7}, Case{TextAlign::Right, 14}}) {
    TextFormatDef fmt;
    fmt.align = c.align;
    fmt.color = 0xFFFF8000;
    auto t = field("a", 20, fmt);  // 6 wide, its block 2 wide
    auto holder = std::make_shared<Sprite>();
    holder->addChild(t);
    BitmapData target(20, 10, true, 0x00000000);
    target.draw(*holder);
    std::string row;
    for (int x = 0; x < 20; ++x) row += (target.getPixel32(x, 2) >> 24) > 128 ? '#' : '.';
    std::string want(20, '.');
    want[size_t(c.firstColumn)] = want[size_t(c.firstColumn) + 1] = '#';
    EXPECT_EQ(row, want) << int(c.align);
    uint32_t p = target.getPixel32(c.firstColumn, 2);
    EXPECT_NEAR(double((p >> 16) & 255), 255, 2);
    EXPECT_NEAR(double((p >> 8) & 255), 128, 2);
    EXPECT_NEAR(double(p & 255), 0, 2);
    // Baseline at the ascent: the block covers rows 0..3 only.
    EXPECT_EQ(target.getPixel32(c.firstColumn, 4) >> 24, 0u);
  }
}

TEST_F(DisplayText, ChangingTheTextRedoesTheLayout) {
  auto t = field("a", 100);
  EXPECT_DOUBLE_EQ(t->textWidth(), 6);
  t->setText("aaa");
  // The first measurement has already been taken, so a layout kept from it would still say 6 here.
  EXPECT_DOUBLE_EQ(t->textWidth(), 18);
  TextFormatDef fmt = t->format();
  fmt.size = 20;
  t->setFormat(fmt);
  EXPECT_DOUBLE_EQ(t->textWidth(), 18);  // the 20 face at its own size: same advances
  t->setBox({3, 4, 50, 10});
  EXPECT_DOUBLE_EQ(t->getBounds(t.get()).x, 3);
  // The width follows the box and not the 18 units of text.
  EXPECT_DOUBLE_EQ(t->width(), 50);
}

TEST_F(DisplayText, ArtTextInstanceKeepsItsBoxFormatAndText) {
  InstanceDef d;
  d.kind = InstanceKind::Text;
  d.name = "coins";
  d.box = {-10, -5, 40, 12};
  d.format.font = "Test";
  d.format.size = 10;
  d.format.align = TextAlign::Right;
  d.text = "aa";
  d.mouseEnabled = false;
  auto obj = Library::instance().createInstance(d);
  auto tf = std::dynamic_pointer_cast<TextField>(obj);
  // Stops the test if the cast gave null, since the following lines dereference it.
  ASSERT_TRUE(tf);
  EXPECT_EQ(tf->name(), "coins");
  EXPECT_FALSE(tf->mouseEnabled());
  EXPECT_EQ(tf->text(), "aa");
  EXPECT_EQ(tf->format().align, TextAlign::Right);
  Rect b = tf->localBounds();
  EXPECT_DOUBLE_EQ(b.x, -10);
  EXPECT_DOUBLE_EQ(b.y, -5);
  EXPECT_DOUBLE_EQ(b.width, 40);
  // The box spans x 0..40 once placed at x 10; right-aligned "aa" (12 wide) starts at 28, each
  // block 2 wide, the first baseline 4 below the box's top.
  auto holder = std::make_shared<Sprite>();
  tf->setX(10);
  tf->setY(5);
  holder->addChild(tf);
  BitmapData target(40, 12, true, 0x00000000);
  target.draw(*holder);
  std::string row;
  for (int x = 20; x < 40; ++x) row += (target.getPixel32(x, 2) >> 24) > 128 ? '#' : '.';
  // The string starts at x 20, so the blocks at 28 and 34, one advance of 6 apart, show at
  // positions 8 and 14.
  EXPECT_EQ(row, "........##....##....");
  EXPECT_EQ(target.getPixel32(28, 4) >> 24, 0u);
}

}  // namespace
}  // namespace rt::test
