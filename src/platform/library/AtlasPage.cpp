#include "platform/library/AtlasPage.h"

#include <cstdio>

#include "platform/bitmap/PagePng.h"

namespace rt {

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
  if (!ready_.load(std::memory_order_relaxed)) decodeLocked();
  return *pixels_;
}

void AtlasPage::prefetch() const {
  std::lock_guard<std::mutex> lock(mu_);
  if (!released_ && !ready_.load(std::memory_order_relaxed)) decodeLocked();
}

void AtlasPage::release() {
  std::lock_guard<std::mutex> lock(mu_);
  if (path_.empty()) return;
  ready_.store(nullptr, std::memory_order_release);
  pixels_.reset();
  released_ = true;
}

std::string AtlasPage::error() const {
  std::lock_guard<std::mutex> lock(mu_);
  return error_;
}

}  // namespace rt
