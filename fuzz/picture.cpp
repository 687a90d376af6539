// A house-ad picture as a server may send it: decoded within the limits and scaled, or refused.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MemoryHost.h"
#include "platform/bitmap/BitmapData.h"
#include "promo/HouseAd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::string why;
  const HouseAds ads;
  auto pic = ads.scaledPicture(bytes, 50, 40, &why);
  if (pic) {
    FUZZ_CHECK(pic->width() == 50 && pic->height() == 40);
  } else {
    FUZZ_CHECK(!why.empty());
  }
  return 0;
}
