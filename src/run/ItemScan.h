#pragma once
#include "facts/RunConstants.h"
#include "run/SectionItem.h"

// The window around the view inside which a section shows and tests its items, and the distance
// behind the view's left edge at which an item retires.
struct ScanWindow {
  int left = 0, right = 0, top = 0, bottom = 0;
  int retire = 0;

  // Strictly inside: an item exactly on an edge is outside.
  bool contains(double x, double y, double viewX, double viewY) const {
    return x > viewX - left && x < viewX + game::VIEWWIDTH + right && y > viewY - top &&
           y < viewY + game::VIEWHEIGHT + bottom;
  }
  bool contains(const SectionItem& item, double viewX, double viewY) const {
    return contains(item.worldX, item.worldY, viewX, viewY);
  }
  // The view has left the item behind for good.
  bool retires(const SectionItem& item, double viewX) const { return item.worldX < viewX - retire; }
};
