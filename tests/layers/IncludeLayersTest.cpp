// Reads every quoted #include under src/ (relative paths included) and holds it to the layer order:
// a file includes only its own layer and those below, and no files include each other round in a
// circle. What breaks the order today is listed below, each arrow and circle by name, so a new one
// fails and a mended one has to leave the list.
// gcc 12 at -O1 misreads std::regex's own state as maybe uninitialised (inside <regex>, which
// gtest brings in first).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <gtest/gtest.h>
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// Bottom to top; a layer is a list of top-level folders (or files) of the tree.
using Layers = std::vector<std::vector<std::string>>;

const Layers kGameLayers = {
    {"platform"},  // the runtime
    {"general"},     {"recording"},   {"waterEffect"}, {"preRenderer"}, {"panels"}, {"sound"}, {"progress"},
    {"promo"},       {"render"},      {"run"},         {"screens"}, {"buttons"}, {"game"},
    {"hosts"},       {"main.cpp"},
};

struct Scan {
  // "from -> to", paths from the tree's root.
  std::set<std::string> upArrows;
  // Each circle as its units (a path without its extension: a header and its source are one).
  std::set<std::set<std::string>> circles;
  // "file: include" for includes that lead to no file of the tree.
  std::set<std::string> unresolved;
  // Files under no layer.
  std::set<std::string> unplaced;
};

std::string unitOf(const std::string& path) { return fs::path(path).replace_extension().generic_string(); }

int layerOf(const std::string& path, const Layers& layers) {
  const std::string top = path.substr(0, path.find('/'));
  for (size_t i = 0; i < layers.size(); ++i)
    if (std::find(layers[i].begin(), layers[i].end(), top) != layers[i].end()) return int(i);
  return -1;
}

// Circles among units: the strongly connected components of more than one unit (Tarjan).
std::set<std::set<std::string>> circlesOf(const std::map<std::string, std::set<std::string>>& graph) {
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::set<std::set<std::string>> out;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    if (auto it = graph.find(v); it != graph.end()) {
      for (const std::string& w : it->second) {
        if (!index.count(w)) {
          visit(w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack.count(w)) {
          low[v] = std::min(low[v], index[w]);
        }
      }
    }
    if (low[v] != index[v]) return;
    std::set<std::string> component;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      component.insert(w);
    } while (w != v);
    if (component.size() > 1) out.insert(component);
  };
  for (const auto& [v, edges] : graph)
    if (!index.count(v)) visit(v);
  return out;
}

Scan scanTree(const fs::path& root, const Layers& layers) {
  Scan scan;
  static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::map<std::string, std::set<std::string>> units;
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    const std::string from = fs::relative(file, root).generic_string();
    const int fromLayer = layerOf(from, layers);
    if (fromLayer < 0) scan.unplaced.insert(from);
    units[unitOf(from)];
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string named = m[1];
      // As the compiler looks: beside the including file first, then from the tree's root.
      fs::path target;
      for (const fs::path& c : {fs::path(file).parent_path() / named, root / named})
        if (fs::is_regular_file(c)) {
          target = c.lexically_normal();
          break;
        }
      if (target.empty()) {
        scan.unresolved.insert(from + ": " + named);
        continue;
      }
      const std::string to = fs::relative(target, root).generic_string();
      if (unitOf(to) != unitOf(from)) units[unitOf(from)].insert(unitOf(to));
      const int toLayer = layerOf(to, layers);
      if (fromLayer >= 0 && toLayer > fromLayer) scan.upArrows.insert(from + " -> " + to);
    }
  }
  scan.circles = circlesOf(units);
  return scan;
}

std::string listed(const std::set<std::string>& s) {
  std::string out;
  for (const auto& x : s) out += "\n  " + x;
  return out;
}
std::string listed(const std::set<std::set<std::string>>& s) {
  std::string out;
  for (const auto& c : s) {
    out += "\n ";
    for (const auto& x : c) out += " " + x;
  }
  return out;
}
template <class T>
std::set<T> minus(const std::set<T>& a, const std::set<T>& b) {
  std::set<T> out;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
  return out;
}

TEST(IncludeLayers, TheCheckFindsArrowsUpCirclesAndIncludesOfNothing) {
  const Scan scan = scanTree(testpaths::fixtures() / "layers" / "src", {{"base"}, {"low"}, {"high"}});
  EXPECT_EQ(scan.upArrows, (std::set<std::string>{"low/A.h -> high/B.h", "low/C.cpp -> high/B.h"}));
  EXPECT_EQ(scan.circles, (std::set<std::set<std::string>>{{"high/B", "low/A"}, {"low/D", "low/E"}}));
  EXPECT_EQ(scan.unresolved, (std::set<std::string>{"high/F.cpp: nowhere/G.h"}));
  EXPECT_TRUE(scan.unplaced.empty()) << listed(scan.unplaced);
  // A file in a folder no layer names is reported, not waved through.
  const Scan partial = scanTree(testpaths::fixtures() / "layers" / "src", {{"base"}, {"low"}});
  EXPECT_EQ(partial.unplaced, (std::set<std::string>{"high/B.h", "high/F.cpp"}));
}

// What breaks the order today. The facts the game keeps in src/game (Controller, Main, Config,
// Outward) and the run's constants are included from below; the buttons' base class sits with the
// concrete buttons on top. The focus highlight reads what is on top (the root, the panel, the
// shop) from the buttons' layer and is attached by the root clip below it.
const std::set<std::string> kKnownUpArrows = {
    "buttons/FocusRing.cpp -> game/Controller.h",
    "buttons/FocusRing.cpp -> game/Main.h",
    "buttons/GameButtons.cpp -> game/Controller.h",
    "buttons/GameButtons.cpp -> game/Main.h",
    "panels/GamePanel.cpp -> game/Main.h",
    "progress/Missions.cpp -> game/Outward.h",
    "progress/ShopItemButton.h -> buttons/SimpleButton.h",
    "promo/OutboundLinks.cpp -> game/Controller.h",
    "promo/OutboundLinks.cpp -> game/Outward.h",
    "promo/OutboundLinks.h -> buttons/SimpleButton.h",
    "render/BGRenderer.h -> run/RunConstants.h",
    "render/BlittedParticleEffect.cpp -> game/Config.h",
    "render/BlittedParticleEffect.cpp -> run/RunConstants.h",
    "render/WaterDroplet.cpp -> game/Config.h",
    "run/AnglerFishSection.cpp -> game/Controller.h",
    "run/DrubbleMain.cpp -> game/Controller.h",
    "run/DrubbleMain.h -> game/Main.h",
    "run/YourPlib.cpp -> game/Config.h",
    "screens/GameEndScreen.cpp -> game/Controller.h",
    "screens/RootClip.cpp -> buttons/FocusRing.h",
    "screens/RootClip.cpp -> game/Controller.h",
    "screens/RootClip.cpp -> game/Main.h",
    "screens/RootClip.cpp -> game/Outward.h",
    "sound/SoundController.cpp -> game/Outward.h",
};

// The runtime's bitmaps and its display tree with the library that builds it; the controller, the
// game class and the panel; the run with its hero and its kinds, which read the run's counters; the
// focus highlight with the buttons it presses and the root clip that attaches it.
const std::set<std::set<std::string>> kKnownCircles = {
    {"buttons/FocusRing", "buttons/SimpleButton", "progress/ShopItemButton", "promo/HouseAd", "promo/OutboundLinks",
     "screens/RootClip"},
    {"platform/bitmap/BitmapData", "platform/bitmap/Compositor"},
    {"platform/display/Bitmap", "platform/display/DisplayObject", "platform/display/DisplayObjectContainer",
     "platform/display/MovieClip", "platform/display/Shape", "platform/display/Stage", "platform/display/TextField",
     "platform/library/Library"},
    {"game/Controller", "game/Main", "panels/GamePanel"},
    {"run/AnglerFishSection", "run/CoinSection", "run/DrubbleMain", "run/GrouperSection", "run/MineSection",
     "run/OysterSection", "run/SectionFactory", "run/SectionKinds", "run/StarPlibSection", "run/TentieSection",
     "run/YourPlib"},
};

TEST(IncludeLayers, SrcIncludesOnlyItsOwnLayerAndThoseBelow) {
  const Scan scan = scanTree(testpaths::sourceDir() / "src", kGameLayers);
  EXPECT_TRUE(scan.unplaced.empty()) << "files in no layer (name their folder in kGameLayers):" << listed(scan.unplaced);
  EXPECT_TRUE(scan.unresolved.empty()) << "includes of no file:" << listed(scan.unresolved);
  EXPECT_TRUE(minus(scan.upArrows, kKnownUpArrows).empty())
      << "includes up a layer:" << listed(minus(scan.upArrows, kKnownUpArrows));
  EXPECT_TRUE(minus(kKnownUpArrows, scan.upArrows).empty())
      << "mended, so off the list:" << listed(minus(kKnownUpArrows, scan.upArrows));
  EXPECT_TRUE(minus(scan.circles, kKnownCircles).empty())
      << "include circles not known (a new one, or a known one changed):" << listed(minus(scan.circles, kKnownCircles));
  EXPECT_TRUE(minus(kKnownCircles, scan.circles).empty())
      << "circles no longer there as listed:" << listed(minus(kKnownCircles, scan.circles));
}

}  // namespace
