#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bitmap/BitmapData.h"

namespace rt {

// One page of the compiled art. Its size is known from the library; its pixels are decoded from
// the page's PNG on first use (or before, by a worker of the library) and can be let go again,
// to be decoded anew if they are ever wanted after.
class AtlasPage {
 public:
  // A page whose pixels are already in memory (art made by hand); they are never let go.
  explicit AtlasPage(std::shared_ptr<BitmapData> pixels);
  // A page read from `path` when first used. `drawnOnce`: it holds only drawings that the game
  // draws into images once.
  AtlasPage(std::string path, int pixelWidth, int pixelHeight, int density, bool drawnOnce);
  AtlasPage(const AtlasPage&) = delete;
  AtlasPage& operator=(const AtlasPage&) = delete;

  // The pixels, decoded first if need be (waiting for a worker already at it). A page that fails
  // to decode reads as clear, and says why in error(). A page kept as alpha is made whole for
  // this (tests and tools; the game draws glyphs through glyph()).
  const BitmapData& bitmap() const {
    if (const BitmapData* b = ready_.load(std::memory_order_acquire)) return *b;
    return decodeNow();
  }
  bool decoded() const {
    return ready_.load(std::memory_order_acquire) != nullptr || alphaReady_.load(std::memory_order_acquire);
  }
  // Decodes unless decoded, in the form the page keeps (see glyph()).
  void decode() const;
  // Decodes unless decoded, or let go (a worker leaves those to whoever needs them).
  void prefetch() const;
  // A page of glyphs only (set while the library loads): if all its pixels are white, as the art
  // compiler draws glyphs, it keeps one byte of alpha a pixel instead of four.
  void setGlyphsOnly(bool glyphs) { glyphsOnly_ = glyphs; }
  // For a page kept as alpha: the glyph at `region` as a bitmap of its own, exactly the region's
  // pixels (made on first use, kept until the page is let go). Null for a page kept whole: draw
  // from bitmap(). The compositor reads nothing of a page outside the region drawn, so either
  // draws the same pixels.
  const BitmapData* glyph(const PixelRect& region) const;
  // Lets the pixels go (not those of a page made from pixels in memory).
  void release();

  int density() const { return density_; }
  int pixelWidth() const { return pw_; }
  int pixelHeight() const { return ph_; }
  bool drawnOnce() const { return drawnOnce_; }
  const std::string& path() const { return path_; }
  // Why the pixels could not be decoded; empty when they could.
  std::string error() const;

 private:
  const BitmapData& decodeNow() const;
  void decodeLocked() const;

  std::string path_;
  int pw_ = 0, ph_ = 0, density_ = 1;
  bool drawnOnce_ = false;
  bool glyphsOnly_ = false;
  mutable std::mutex mu_;
  // A glyph page as alpha, and the glyphs drawn from it (by region), under mu_.
  mutable std::vector<uint8_t> alpha_;
  mutable std::atomic<bool> alphaReady_{false};
  mutable std::unordered_map<uint64_t, std::shared_ptr<BitmapData>> glyphs_;
  mutable std::shared_ptr<BitmapData> pixels_;  // under mu_
  mutable std::atomic<const BitmapData*> ready_{nullptr};
  mutable std::string error_;  // under mu_
  mutable bool released_ = false;  // under mu_
};

}  // namespace rt
