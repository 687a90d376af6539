#include "run/SectionKinds.h"

#include "run/AnglerFishSection.h"
#include "run/CoinSection.h"
#include "run/GrouperSection.h"
#include "run/MineSection.h"
#include "run/OysterSection.h"
#include "run/StarPlibSection.h"
#include "run/TentieSection.h"

namespace {

// In the order of their numbers, which is the order the rising difficulty lets them in. A new
// kind takes the next number and one line here.
constexpr const SectionKind* kinds[] = {
    &CoinSection::KIND,        // 0
    &MineSection::KIND,        // 1
    &OysterSection::KIND,      // 2
    &TentieSection::KIND,      // 3
    &AnglerFishSection::KIND,  // 4
    &GrouperSection::KIND,     // 5
    &StarPlibSection::KIND,    // 6
};

}  // namespace

std::span<const SectionKind* const> sectionKinds() { return kinds; }

const SectionKind* findSectionKind(int type) {
  if (type < 0 || type >= int(std::size(kinds))) return nullptr;
  return kinds[size_t(type)];
}
