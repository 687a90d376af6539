#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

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
  // to decode reads as clear, and says why in error().
  const BitmapData& bitmap() const {
    if (const BitmapData* b = ready_.load(std::memory_order_acquire)) return *b;
    return decodeNow();
  }
  bool decoded() const { return ready_.load(std::memory_order_acquire) != nullptr; }
  // Decodes unless decoded, or let go (a worker leaves those to whoever needs them).
  void prefetch() const;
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
  mutable std::mutex mu_;
  mutable std::shared_ptr<BitmapData> pixels_;  // under mu_
  mutable std::atomic<const BitmapData*> ready_{nullptr};
  mutable std::string error_;  // under mu_
  mutable bool released_ = false;  // under mu_
};

}  // namespace rt
