#pragma once
#include <string>
#include <vector>

namespace host {

// The library clips that the first picture of a screen draws (the root's label: "menu",
// "theGame", "complete", "shop", "missions"; "" the intro, which ends on the menu), so that a
// screen's pages are decoded while the transition to it covers the view, and only those of
// screens that are shown. The run's scene is decoded ahead by the run's own renderer.
// A name may also be a drawing of the root's own (the intro's splash).
const std::vector<std::string>& clipsOfScreen(const std::string& screen);
// The clips whose every frame a screen draws while it shows: the particle art, made into images
// frame by frame while the menu is up.
const std::vector<std::string>& wholeClipsOfScreen(const std::string& screen);

}  // namespace host
