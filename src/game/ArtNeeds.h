#pragma once
#include <vector>

#include "platform/library/Library.h"

namespace game {

// Every clip, class, frame, label and named child the game's code reaches in the art: checked
// when the art loads, so art that lacks one is refused at start instead of playing blank.
const std::vector<rt::ArtNeed>& artNeeds();

}  // namespace game
