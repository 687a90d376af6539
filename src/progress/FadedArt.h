#pragma once
#include "platform/display/DisplayObjectContainer.h"

namespace game {

// Fades a clip's art to `alpha` while its texts stay at full opacity, so a faded tile or line
// is still read as easily as the others. 1 brings everything back.
void fadeArtKeepingTexts(rt::DisplayObjectContainer& clip, double alpha);

// Whether a text field lies anywhere inside o (o itself included).
bool holdsText(const rt::DisplayObject& o);

}  // namespace game
