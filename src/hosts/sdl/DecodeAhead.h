#pragma once
#include <string>
#include <vector>

namespace host {

// The library clips that the first pictures of the screens one step on from `screen` (the root's
// label: "" while the intro plays, "menu", "theGame", "complete", "shop", "missions") draw, so
// that only their pages are decoded ahead of use rather than every page of the art. The run's
// scene is decoded ahead by the run's own renderer.
const std::vector<std::string>& clipsOfScreensAfter(const std::string& screen);

}  // namespace host
