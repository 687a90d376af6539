/*
 * Decodes a page of art from its PNG when first needed, keeps it as whole pixels or as bare alpha
 * bytes, and frees it again on request. The decoding calls take mu_, check decoded() and leave the
 * work to decodeLocked. It stores ready_ or alphaReady_ last, with release order, so a reader
 * loading them without the lock finds finished data.
 */
#include "platform/library/AtlasPage.h"

#include <cstdio>

#include "platform/bitmap/PagePng.h"

namespace rt {

// The sizes are read before pixels is moved from, because members initialise in declaration order
// and pixels_ is declared after them.
AtlasPage::AtlasPage(std::shared_ptr<BitmapData> pixels)
    : pw_(pixels ? pixels->pixelWidth() : 0),
      ph_(pixels ? pixels->pixelHeight() : 0),
      density_(pixels ? pixels->density() : 1),
      pixels_(pixels ? std::move(pixels) : BitmapData::ofPixelSize(0, 0)) {
  ready_.store(pixels_.get(), std::memory_order_release);
}

AtlasPage::AtlasPage(std::string path, int pixelWidth, int pixelHeight, int density, bool drawnOnce)
    : path_(std::move(path)), pw_(pixelWidth), ph_(pixelHeight), density_(density), drawnOnce_(drawnOnce) {}

void AtlasPage::decodeLocked() const {
  std::string why;
  if (glyphsOnly_) {
    std::vector<uint8_t> alpha;
    // Not white after all (art made otherwise): kept whole, as any page.
    if (decodePageAlphaPng(path_, pw_, ph_, &alpha, &why)) {
      alpha_ = std::move(alpha);
      error_.clear();
      released_ = false;
      alphaReady_.store(true, std::memory_order_release);
      return;
    }
  }
  auto bmp = decodePagePng(path_, density_, &why);
  if (bmp && (bmp->pixelWidth() != pw_ || bmp->pixelHeight() != ph_)) {
    why = path_ + ": " + std::to_string(bmp->pixelWidth()) + " x " + std::to_string(bmp->pixelHeight()) +
          " pixels, not the " + std::to_string(pw_) + " x " + std::to_string(ph_) + " the library says";
    bmp = nullptr;
  }
  if (!bmp) {
    // The library checked every page's header when it loaded, so this is a damaged file: its
    // drawings show nothing rather than stop the game.
    if (error_.empty()) std::fprintf(stderr, "art page %s\n", why.c_str());
    error_ = why;
    // A clear bitmap of the promised size takes its place, so decoded() turns true and the file is
    // not tried again until release().
    bmp = BitmapData::ofPixelSize(pw_, ph_, density_);
  } else {
    error_.clear();  // a file made whole since a failed decode
  }
  pixels_ = std::move(bmp);
  released_ = false;
  ready_.store(pixels_.get(), std::memory_order_release);
}

const BitmapData& AtlasPage::decodeNow() const {
  std::lock_guard<std::mutex> lock(mu_);
  if (!decoded()) decodeLocked();
  if (!ready_.load(std::memory_order_relaxed)) {
    // Kept as alpha: white pixels of that alpha, premultiplied.
    auto bmp = BitmapData::ofPixelSize(pw_, ph_, density_);
    uint32_t* px = bmp->pixels();
    // One multiplication copies the alpha into all four bytes: 0x80 becomes 0x80808080.
    for (size_t i = 0; i < alpha_.size(); ++i) px[i] = uint32_t(alpha_[i]) * 0x01010101u;
    pixels_ = std::move(bmp);
    ready_.store(pixels_.get(), std::memory_order_release);
  }
  return *pixels_;
}

void AtlasPage::decode() const {
  std::lock_guard<std::mutex> lock(mu_);
  if (!decoded()) decodeLocked();
}

void AtlasPage::prefetch() const {
  std::lock_guard<std::mutex> lock(mu_);
  if (!released_ && !decoded()) decodeLocked();
}

const BitmapData* AtlasPage::glyph(const PixelRect& r) const {
  std::lock_guard<std::mutex> lock(mu_);
  if (!decoded()) decodeLocked();
  if (!alphaReady_.load(std::memory_order_relaxed)) return nullptr;
  // Regions lie within the page (the library checks them as it loads).
  if (r.w <= 0 || r.h <= 0 || r.x < 0 || r.y < 0 || r.x + r.w > pw_ || r.y + r.h > ph_) return nullptr;
  // The key is the region's corner alone, x in the high half and y in the low. A region of another
  // size at the same corner replaces the kept bitmap, so a pointer returned for the old one must
  // not be used afterwards.
  const uint64_t key = uint64_t(uint32_t(r.x)) << 32 | uint32_t(r.y);
  auto& kept = glyphs_[key];
  if (!kept || kept->pixelWidth() != r.w || kept->pixelHeight() != r.h) {
    kept = BitmapData::ofPixelSize(r.w, r.h, density_);
    uint32_t* px = kept->pixels();
    for (int y = 0; y < r.h; ++y) {
      const uint8_t* row = alpha_.data() + size_t(r.y + y) * size_t(pw_) + size_t(r.x);
      for (int x = 0; x < r.w; ++x) px[size_t(y) * size_t(r.w) + size_t(x)] = uint32_t(row[x]) * 0x01010101u;
    }
  }
  return kept.get();
}

// What bitmap() or glyph() handed out ends here, so nothing may still be drawing from the page.
void AtlasPage::release() {
  std::lock_guard<std::mutex> lock(mu_);
  if (path_.empty()) return;
  ready_.store(nullptr, std::memory_order_release);
  alphaReady_.store(false, std::memory_order_release);
  pixels_.reset();
  // clear() would keep the capacity; swapping with an empty vector gives the memory back.
  std::vector<uint8_t>().swap(alpha_);
  glyphs_.clear();
  released_ = true;
}

std::string AtlasPage::error() const {
  std::lock_guard<std::mutex> lock(mu_);
  return error_;
}

}  // namespace rt
