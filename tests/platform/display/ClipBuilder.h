/*
 * Assembles a ClipDef in memory through chained calls and hands it to the library when add() is
 * called without arguments. Instances come first, because rect(), drawing() and clip() return the
 * index that on() needs to place them on frames. Labels, actions and placements use frame numbers
 * counted from 1, and the constructor's frame count fixes the range they may use.
 */
#pragma once
// Terse hand-made clip definitions for the display tests.
#include <string>
#include <utility>

#include "platform/library/ClipDef.h"
#include "platform/library/Library.h"

namespace rt::test {

struct At {
  double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
  bool visible = true;
};

class ClipBuilder {
 public:
  explicit ClipBuilder(std::string name, int frames = 1) {
    def_.name = std::move(name);
    def_.frames.resize(size_t(frames));
  }
  ClipBuilder& linkedTo(std::string className) {
    def_.className = std::move(className);
    return *this;
  }
  // Instances; each returns its index for on().
  int clip(std::string name, std::string symbol) { return add(InstanceKind::Clip, std::move(name), std::move(symbol)); }
  int rect(std::string name, Rect r) {
    int i = add(InstanceKind::Rect, std::move(name), "");
    def_.instances[size_t(i)].box = r;
    return i;
  }
  int drawing(std::string name, int drawingIndex) {
    int i = add(InstanceKind::Drawing, std::move(name), "");
    def_.instances[size_t(i)].drawing = drawingIndex;
    return i;
  }
  // Places instance `inst` on frames first..last (appended on top of what each frame holds).
  ClipBuilder& on(int first, int last, int inst, At a = {}) {
    for (int f = first; f <= last; ++f) {
      Placement p;
      p.instance = inst;
      p.x = a.x; p.y = a.y; p.scaleX = a.scaleX; p.scaleY = a.scaleY;
      p.rotation = a.rotation; p.alpha = a.alpha; p.visible = a.visible;
      // Frame 1 lives in frames[0], so first must be at least 1 and last no more than the
      // constructor's count. A range with first above last places nothing.
      def_.frames[size_t(f - 1)].placements.push_back(p);
    }
    return *this;
  }
  ClipBuilder& on(int frame, int inst, At a = {}) { return on(frame, frame, inst, a); }
  ClipBuilder& label(std::string l, int frame) {
    def_.labels.emplace_back(std::move(l), frame);
    return *this;
  }
  ClipBuilder& action(int frame, FrameAction::Kind k, std::string arg = "", int target = 0) {
    FrameAction a;
    a.kind = k;
    a.arg = std::move(arg);
    a.frame = target;
    def_.frames[size_t(frame - 1)].actions.push_back(a);
    return *this;
  }
  ClipBuilder& stopOn(int frame) { return action(frame, FrameAction::Kind::Stop); }
  // Hands the definition to the library.
  void add() { Library::instance().addClip(def_); }
  const ClipDef& def() const { return def_; }

 private:
  ClipDef def_;
  int add(InstanceKind k, std::string name, std::string symbol) {
    InstanceDef d;
    // The id runs one ahead of the returned index: the third instance gets id 3 and returns 2.
    // on() expects the index.
    d.id = int(def_.instances.size()) + 1;
    d.kind = k;
    d.name = std::move(name);
    d.symbol = std::move(symbol);
    def_.instances.push_back(d);
    return int(def_.instances.size()) - 1;
  }
};

}  // namespace rt::test
