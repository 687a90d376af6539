// The art library's loader, fuzzed on structure: each input is a list of edits (values swapped for
// edge values, keys dropped or renamed, subtrees copied, wrapped or nested deep) applied to a small
// valid library.json. The loader refuses with a reason, or loads a library whose every clip can be
// built and drawn at its first frames.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include "MemoryHost.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"

namespace {

using json = nlohmann::json;

const char* kSeed = R"({
 "format": 2, "densities": [1],
 "pages": [{"file": "page.png", "density": 1, "size": [16, 16]}],
 "drawings": [
  {"id": "a.svg#sq", "at": [{"density": 1, "page": 0, "region": [0, 0, 8, 8], "offset": [-4, -4]}], "ink": [-3, -3, 6, 6]},
  {"id": "a.svg#none", "at": []}],
 "fonts": [{"family": "Sans", "bold": false, "size": 12, "ascent": 10, "descent": 3, "lineHeight": 14,
            "glyphs": [[65, 7], [32, 3]],
            "at": [{"density": 1, "page": 0, "boxes": [[8, 0, 6, 9, 0, -9], [0, 0, 0, 0, 0, 0]]}]}],
 "clips": {
  "Root": {"class": "Thing", "labels": [["menu", 2]],
           "instances": [{"kind": "clip", "symbol": "Box", "name": "box"},
                         {"kind": "text", "name": "t", "box": [0, 0, 50, 20], "text": "AA A",
                          "format": {"font": "Sans", "size": 12, "color": 4278190080, "align": "left",
                                     "bold": false, "wrap": true, "multiline": true}}],
           "frames": [{"place": [{"i": 0, "x": 10, "y": 5, "scaleX": 2, "rotation": 30}],
                       "actions": [{"do": "gotoAndPlay", "frame": 2}]},
                      {"place": [{"i": 0, "alpha": 0.5}, {"i": 1, "x": 3}], "actions": [{"do": "stop"}]}]},
  "Box": {"labels": [],
          "instances": [{"kind": "drawing", "symbol": "a.svg#sq", "drawing": 0},
                        {"kind": "rect", "name": "hit", "box": [-4, -4, 8, 8], "mouse": false},
                        {"kind": "drawing", "symbol": "a.svg#none", "drawing": 1}],
          "frames": [{"place": [{"i": 0}, {"i": 1, "visible": false}]},
                     {"place": [{"i": 0, "scaleY": -1}, {"i": 2}], "actions": [{"do": "detach"}]}]}}
})";

// The art folder lives in the fuzzing host's memory, as a host hands the runtime its art.
const std::string kDir = "/fuzz-art";

fuzzing::MemoryHost& host() {
  static fuzzing::MemoryHost* made = [] {
    auto* h = new fuzzing::MemoryHost;  // lives as long as the process: the library reads through it
    std::vector<unsigned char> rgba(16 * 16 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      rgba[i] = 0x33;
      rgba[i + 1] = 0x66;
      rgba[i + 2] = 0xCC;
      rgba[i + 3] = 0xFF;
    }
    std::string& png = h->files[kDir + "/page.png"];
    stbi_write_png_to_func(
        [](void* to, void* bytes, int n) { static_cast<std::string*>(to)->append(static_cast<const char*>(bytes), size_t(n)); },
        &png, 16, 16, 4, rgba.data(), 16 * 4);
    return h;
  }();
  return *made;
}

// Every value of the document, parents before children.
void collect(json& v, std::vector<json*>& out) {
  out.push_back(&v);
  if (v.is_structured())
    for (auto& c : v) collect(c, out);
}

json edgeNumber(FuzzedDataProvider& in) {
  static const double values[] = {0, -0.0, 1, -1, 0.5, 2, 1e-308, -1e-308, 1e308, -1e308, 1e5, 1e5 + 1, -1e5 - 1,
                                  1e-3, 9.99e-4, 1e3, 1e3 + 1, 8192, 8193, 1e9, 4.0e18,
                                  std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()};
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return values[in.ConsumeIntegralInRange<size_t>(0, std::size(values) - 1)];
    case 1: return in.ConsumeIntegral<int64_t>();
    case 2: return in.ConsumeIntegralInRange<int>(-3, 40);
    default: {
      const double d = in.ConsumeFloatingPoint<double>();
      return std::isfinite(d) ? json(d) : json(0);
    }
  }
}

json someValue(FuzzedDataProvider& in, json& doc) {
  static const char* words[] = {"", "Root", "Box", "clip", "drawing", "text", "rect", "stop", "play", "sound",
                                "music", "gotoAndPlay", "gotoAndStop", "detach", "menu", "Sans", "a.svg#sq",
                                "page.png", "../page.png", "a/b", "center", "right"};
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: return edgeNumber(in);
    case 1: return words[in.ConsumeIntegralInRange<size_t>(0, std::size(words) - 1)];
    case 2: return nullptr;
    case 3: return in.ConsumeBool();
    case 4: return in.ConsumeBool() ? json::array() : json::object();
    default: {
      std::vector<json*> all;
      collect(doc, all);
      return *all[in.ConsumeIntegralInRange<size_t>(0, all.size() - 1)];
    }
  }
}

// One edit of the document.
void edit(FuzzedDataProvider& in, json& doc) {
  std::vector<json*> all;
  collect(doc, all);
  json& at = *all[in.ConsumeIntegralInRange<size_t>(0, all.size() - 1)];
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: at = someValue(in, doc); break;
    case 1:  // drop a member or an element
      if (at.is_object() && !at.empty()) {
        auto it = at.begin();
        std::advance(it, in.ConsumeIntegralInRange<size_t>(0, at.size() - 1));
        at.erase(it.key());
      } else if (at.is_array() && !at.empty()) {
        at.erase(in.ConsumeIntegralInRange<size_t>(0, at.size() - 1));
      }
      break;
    case 2:  // grow: another value appended or added under a new name
      if (at.is_array()) at.push_back(someValue(in, doc));
      else if (at.is_object()) at[in.ConsumeRandomLengthString(12)] = someValue(in, doc);
      break;
    case 3: at = json::array({at}); break;
    case 4:  // rename a member
      if (at.is_object() && !at.empty()) {
        auto it = at.begin();
        std::advance(it, in.ConsumeIntegralInRange<size_t>(0, at.size() - 1));
        json v = *it;
        std::string key = it.key();
        at.erase(key);
        at[in.ConsumeBool() ? key + "x" : in.ConsumeRandomLengthString(12)] = std::move(v);
      }
      break;
    case 5:  // many of one thing: a list element repeated
      if (at.is_array() && !at.empty()) {
        json v = at[in.ConsumeIntegralInRange<size_t>(0, at.size() - 1)];
        for (int n = in.ConsumeIntegralInRange<int>(1, 300); n > 0; --n) at.push_back(v);
      }
      break;
    case 6: {  // a chain of clips, each placing the next, hung under one that exists
      const int n = in.ConsumeIntegralInRange<int>(1, 100);
      if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_object()) break;
      json& clips = doc["clips"];
      for (int k = 0; k < n; ++k) {
        json c = {{"labels", json::array()}, {"instances", json::array()}, {"frames", {{{"place", json::array()}}}}};
        if (k + 1 < n) {
          c["instances"].push_back({{"kind", "clip"}, {"symbol", "Chain" + std::to_string(k + 1)}});
          c["frames"][0]["place"].push_back({{"i", 0}});
        }
        clips["Chain" + std::to_string(k)] = std::move(c);
      }
      if (clips.contains("Root") && clips["Root"].is_object() && clips["Root"].contains("instances") &&
          clips["Root"]["instances"].is_array())
        clips["Root"]["instances"].push_back({{"kind", "clip"}, {"symbol", "Chain0"}});
      break;
    }
    default:
      if (at.is_number()) at = edgeNumber(in);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  json doc = json::parse(kSeed);
  for (int n = 0; n < 12 && in.remaining_bytes() > 0; ++n) edit(in, doc);
  // Edits may make strings that are not UTF-8; the file gets replacement characters for them.
  host().files[kDir + "/library.json"] = doc.dump(-1, ' ', false, json::error_handler_t::replace);
  auto& lib = rt::Library::instance();
  std::string why;
  if (!lib.load(kDir, 1, &why)) {
    FUZZ_CHECK(size > 0);  // the document before any edit is a valid library
    FUZZ_CHECK(why.find("library.json") != std::string::npos);
    FUZZ_CHECK(why.find('\n') == std::string::npos);
    return 0;
  }
  lib.meets({{"Root", "", 1, {}, {{"box/hit", "", false}}}}, &why);
  rt::BitmapData view(64, 64, true, 0);
  for (const char* name : {"Root", "Box"}) {
    const rt::ClipDef* def = lib.clip(name);
    if (!def) continue;
    auto clip = lib.createClip(name);
    FUZZ_CHECK(clip);
    const int frames = std::min(def->totalFrames(), 4);
    for (int f = 1; f <= frames; ++f) {
      clip->gotoAndStop(f);
      view.draw(*clip, rt::Matrix::translation(32, 32));
    }
  }
  for (int k = 0; k < 3; ++k)
    if (auto c = lib.createClip("Chain" + std::to_string(k))) view.draw(*c, rt::Matrix::translation(32, 32));
  return 0;
}
