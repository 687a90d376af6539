// The house-ad list from the publisher's server: read or refused; a read list has the four
// positions and only plain package ids as links.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MemoryHost.h"
#include "promo/HouseAd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool ok = HouseAd::parseList(std::string(reinterpret_cast<const char*>(data), size));
  if (ok) {
    FUZZ_CHECK(HouseAd::adImageURLs.size() == size_t(HouseAd::ADCOUNT));
    FUZZ_CHECK(HouseAd::adLinks.size() == size_t(HouseAd::ADCOUNT));
    for (auto& id : HouseAd::adLinks) FUZZ_CHECK(id.empty() || HouseAd::isPlainIdentifier(id));
  } else {
    FUZZ_CHECK(HouseAd::adImageURLs.empty() && HouseAd::adLinks.empty());
  }
  HouseAd::reset();
  return 0;
}
