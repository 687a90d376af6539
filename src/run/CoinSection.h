#pragma once
#include <array>
#include <string_view>

#include "run/GameSection.h"

class CoinSectionItem : public SectionItem {
 public:
  using SectionItem::SectionItem;
  static constexpr int MAXANIMDELAY = 30;
  int animDelay = 0;  // animation phase, 0 to MAXANIMDELAY, one step a tick
};

// One or two blocks of coins ahead of the hero; a coin the hero touches is collected. With the
// magnet working, coins near the hero slide towards it.
class CoinSection : public GameSection {
 public:
  explicit CoinSection(RunContext& context);
  // What the kind is (SectionKind.h).
  static const SectionKind KIND;

  static constexpr int MAXPATTERNSINSECTION = 2;
  static constexpr int CELL = 48;  // world units between neighbouring cells
  static constexpr int CENTRE = 20, REACH = 40;  // a coin's centre from its position; taken within reach
  // A pattern: rows of 'O' (a coin) and '.' (empty), top row first.
  struct Pattern {
    int rows, columns;
    std::array<std::string_view, 9> lines;
    bool coinAt(int row, int column) const { return lines[row][column] == 'O'; }
  };
  static const Pattern pattern1, pattern2, pattern3, pattern4, pattern5, pattern6, pattern7, pattern8,
      pattern9, pattern10, pattern11, pattern12;
  // In order 1 to 12; a layout picks one by its index 0 to 11.
  static const std::array<const Pattern*, 12> coinPatterns;

  static constexpr ScanWindow WINDOW{48, 0, 48, 0, 48};

  void init(double x, double y, int depth) override;
  void update(rt::DisplayObjectContainer& container, double viewX, double viewY, YourPlib& hero) override;

  // Lays pattern p with its left column at x and its top row at topY (the clamps already applied).
  void layPattern(const Pattern& p, int x, int topY);
  // The top y of a pattern drawn at anchor + offset, kept 60 below the top and 112 above the seabed.
  static int clampTop(double anchorPlusOffset, int rows, int depth);
};
