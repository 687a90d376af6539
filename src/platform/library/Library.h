#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/library/ClipDef.h"

namespace rt {

class MovieClip;
class DisplayObject;

// The compiled art library: drawings, clips and fonts, loaded once from artc's output, plus the
// class linkage that makes a clip created by name an object of a code class.
class Library {
 public:
  using Factory = std::function<std::shared_ptr<MovieClip>()>;

  static Library& instance();

  // Loads <dir>/library.json and its atlas pages. False, with a reason, when anything is missing
  // or malformed.
  bool load(const std::string& dir, std::string* error = nullptr);
  bool loaded() const { return loaded_; }
  void clear();

  // Links a class name used by the art to a factory. Registration is global and lasts the process.
  static void registerClass(const std::string& className, Factory f);
  // Links a class name to the code class T (a MovieClip made with make_shared).
  template <class T>
  static void registerClass(const std::string& className) {
    registerClass(className, [] { return std::make_shared<T>(); });
  }

  // Creates the library clip `name` (its class if it has one), frame 1 built and its frame-1 actions
  // run. Null when there is no such clip.
  std::shared_ptr<MovieClip> createClip(const std::string& name) const;
  // Same, for a code class: the clip must be linked to T (or a base of it).
  template <class T>
  std::shared_ptr<T> create(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(createClip(name));
  }
  // Creates any timeline instance of a clip (drawing, clip, text field or rectangle).
  std::shared_ptr<DisplayObject> createInstance(const InstanceDef& def) const;
  // Same; a clip's first-frame scripts wait when runFirstFrameScripts is false (a timeline runs
  // them once it has added the clip to its parent).
  std::shared_ptr<DisplayObject> createInstance(const InstanceDef& def, bool runFirstFrameScripts) const;

  const ClipDef* clip(const std::string& name) const;
  const DrawingDef* drawing(int index) const;
  const DrawingDef* drawing(const std::string& id) const;
  // Nearest rasterised face of a family; null when the family is unknown.
  const FontFaceDef* font(const std::string& family, double size, bool bold) const;

  // Directory the library was loaded from (sounds live in its "sounds" folder).
  const std::string& directory() const { return dir_; }

  // For tests that build clips by hand instead of loading artc's output.
  void addClip(ClipDef def);
  int addDrawing(DrawingDef def);
  void addFont(FontFaceDef def);

 private:
  std::shared_ptr<MovieClip> buildClip(const std::string& name, bool runFirstFrameScripts) const;

  bool loaded_ = false;
  std::string dir_;
  std::unordered_map<std::string, ClipDef> clips_;
  // Deques: objects keep pointers to drawings and faces, so adding one must not move the others.
  std::deque<DrawingDef> drawings_;
  std::unordered_map<std::string, int> drawingIndex_;
  std::deque<FontFaceDef> fonts_;
};

}  // namespace rt
