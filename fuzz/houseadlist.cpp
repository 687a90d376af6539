// The house-ad list from the publisher's server: read or refused; a read list has the four
// positions and only plain package ids as links.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MemoryHost.h"
#include "promo/HouseAd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HouseAds ads;
  const bool ok = ads.parseList(std::string(reinterpret_cast<const char*>(data), size));
  if (ok) {
    FUZZ_CHECK(ads.adImageURLs.size() == size_t(HouseAd::ADCOUNT));
    FUZZ_CHECK(ads.adLinks.size() == size_t(HouseAd::ADCOUNT));
    for (auto& id : ads.adLinks) FUZZ_CHECK(id.empty() || HouseAd::isPlainIdentifier(id));
  } else {
    FUZZ_CHECK(ads.adImageURLs.empty() && ads.adLinks.empty());
  }
  return 0;
}
