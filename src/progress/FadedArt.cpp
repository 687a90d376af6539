/*
 * Fades a display tree from the top down, descending only into branches that hold text.
 */
#include "progress/FadedArt.h"

#include "platform/display/TextField.h"

namespace game {

bool holdsText(const rt::DisplayObject& o) {
  if (dynamic_cast<const rt::TextField*>(&o)) return true;
  if (auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o))
    for (auto& ch : c->children())
      if (holdsText(*ch)) return true;
  return false;
}

void fadeArtKeepingTexts(rt::DisplayObjectContainer& clip, double alpha) {
  // Alpha multiplies down the tree: a clip left at 0.5 would halve its texts too.
  clip.setAlpha(1);
  for (auto& ch : clip.children()) {
    if (dynamic_cast<rt::TextField*>(ch.get())) {
      ch->setAlpha(1);
    } else if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(ch.get()); c && holdsText(*c)) {
      fadeArtKeepingTexts(*c, alpha);
    } else {
      // No text below, so one alpha covers the whole branch.
      ch->setAlpha(alpha);
    }
  }
}

}  // namespace game
