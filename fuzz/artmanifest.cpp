// The art compiler's clip manifest: read or refused with a message; every clip of a manifest it
// accepts can be built by the runtime and drawn at each of its first frames.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Manifest.h"
#include "MemoryHost.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/MovieClip.h"
#include "platform/library/AtlasPage.h"
#include "platform/library/Library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  artc::Diagnostics diag;
  std::vector<artc::ManifestFile> files{{"clips/fuzz.json", std::string(reinterpret_cast<const char*>(data), size)}};
  artc::Manifest m = artc::readManifestFiles(files, diag);
  if (!diag.ok()) {
    for (auto& e : diag.errors) FUZZ_CHECK(e.rfind("artc: ", 0) == 0);
    return 0;
  }
  auto& lib = rt::Library::instance();
  lib.clear();
  // Every drawing is one small square of one page: the shapes do not matter here, the placements do.
  static auto page = std::make_shared<rt::AtlasPage>(std::make_shared<rt::BitmapData>(8, 8, true, 0xFF3366CC, 2));
  for (auto& id : m.drawings) {
    rt::DrawingDef d;
    d.id = id;
    d.page = page;
    d.region = {0, 0, 8, 8};
    d.width = d.height = 4;
    lib.addDrawing(std::move(d));
  }
  for (auto& [name, def] : m.clips) {
    rt::ClipDef c = def;
    c.name = name;
    lib.addClip(std::move(c));
  }
  rt::BitmapData view(64, 64, true, 0);
  for (auto& [name, def] : m.clips) {
    auto clip = lib.createClip(name);
    FUZZ_CHECK(clip);
    const int frames = std::min(def.totalFrames(), 6);
    for (int f = 1; f <= frames; ++f) {
      clip->gotoAndStop(f);
      view.draw(*clip, rt::Matrix::translation(32, 32));
    }
  }
  lib.clear();
  return 0;
}
