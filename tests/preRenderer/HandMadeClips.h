#pragma once
// Small hand-made clips for the pre-renderer and particle tests: solid squares of one colour, timelines
// that show one square per frame, and state clips that hold one such timeline per frame.
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapData.h"
#include "platform/library/ClipDef.h"
#include "platform/library/Library.h"

namespace fxtest {

// A drawing filling r (its own coordinates) with one straight ARGB colour, rasterised at 2x as the
// art compiler does.
inline int solidDrawing(const std::string& id, uint32_t argb, rt::Rect r) {
  rt::DrawingDef d;
  d.id = id;
  d.page = std::make_shared<rt::AtlasPage>(std::make_shared<rt::BitmapData>(int(r.width), int(r.height), true, argb, 2));
  d.region = {0, 0, int(r.width) * 2, int(r.height) * 2};
  d.offsetX = r.x;
  d.offsetY = r.y;
  d.width = r.width;
  d.height = r.height;
  return rt::Library::instance().addDrawing(d);
}

inline rt::InstanceDef instance(int index, rt::InstanceKind kind, std::string name) {
  rt::InstanceDef i;
  i.id = index + 1;
  i.kind = kind;
  i.name = std::move(name);
  return i;
}

inline rt::Placement at(int inst, double x = 0, double y = 0) {
  rt::Placement p;
  p.instance = inst;
  p.x = x;
  p.y = y;
  return p;
}

// A timeline showing colours[k - 1] over `area` on frame k; it never stops by itself.
inline void addAnim(const std::string& name, const std::vector<uint32_t>& colours, rt::Rect area = {0, 0, 4, 4},
                    rt::Rect mask = {}) {
  rt::ClipDef c;
  c.name = name;
  c.frames.resize(colours.size());
  for (size_t k = 0; k < colours.size(); ++k) {
    auto inst = instance(int(c.instances.size()), rt::InstanceKind::Drawing, "");
    inst.drawing = solidDrawing(name + "#" + std::to_string(k + 1), colours[k], area);
    c.instances.push_back(inst);
    c.frames[k].placements.push_back(at(int(c.instances.size()) - 1));
  }
  if (!mask.isEmpty()) {
    auto m = instance(int(c.instances.size()), rt::InstanceKind::Rect, "clipmask");
    m.box = mask;
    c.instances.push_back(m);
    for (auto& f : c.frames) f.placements.push_back(at(int(c.instances.size()) - 1));
  }
  rt::Library::instance().addClip(c);
}

// One child placed on one frame of a state clip.
struct Child {
  std::string symbol;  // a library clip
  std::string name = "bit";
  double x = 0, y = 0;
};

// A clip whose frame k holds children[k - 1] (bottom to top), with optional frame labels. It
// stops on frame 1, as the particle art does.
inline void addStateClip(const std::string& name, const std::vector<std::vector<Child>>& frames,
                         const std::vector<std::pair<std::string, int>>& labels = {}) {
  rt::ClipDef c;
  c.name = name;
  c.frames.resize(frames.size());
  for (size_t k = 0; k < frames.size(); ++k) {
    for (const Child& ch : frames[k]) {
      auto inst = instance(int(c.instances.size()), rt::InstanceKind::Clip, ch.name);
      inst.symbol = ch.symbol;
      c.instances.push_back(inst);
      c.frames[k].placements.push_back(at(int(c.instances.size()) - 1, ch.x, ch.y));
    }
  }
  rt::FrameAction stop;
  stop.kind = rt::FrameAction::Kind::Stop;
  if (!c.frames.empty()) c.frames[0].actions.push_back(stop);
  c.labels = labels;
  rt::Library::instance().addClip(c);
}

}  // namespace fxtest
