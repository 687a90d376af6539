#pragma once
#include <string>
#include <vector>

namespace host {

// The library clips that the first picture of a screen draws (the root's label: "menu",
// "theGame", "complete", "shop", "missions"; "" the intro, which ends on the menu), so that a
// screen's pages are decoded while the transition to it covers the view, and only those of
// screens that are shown. The run's scene is decoded ahead by the run's own renderer.
const std::vector<std::string>& clipsOfScreen(const std::string& screen);

}  // namespace host
