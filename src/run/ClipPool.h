#pragma once
#include <memory>
#include <string>
#include <vector>

namespace rt {
class MovieClip;
}

// The art's clips that sections and the run show over and over (coins, mines, sparkles...), made
// once and handed out again for the rest of the game, so later sections and runs make none.
// A clip is free again once nothing but the pool holds it and it stands in no container; handed
// out again it starts over as the library would make it (MovieClip::restart).
class ClipPool {
 public:
  // A free clip of the library clip `name`, or a new one; null when the art has no such clip.
  std::shared_ptr<rt::MovieClip> take(const std::string& name);
  // Makes clips of `name` until `count` are kept, each with every frame built once and at rest out
  // of the tick, so handing them out later makes nothing.
  void prepare(const std::string& name, int count);
  // Puts a clip a section let go of at rest (out of the tick) until it is handed out again.
  static void rest(rt::MovieClip& clip);
  // Clips kept, free or not.
  size_t kept() const;
  size_t kept(const std::string& name) const;

 private:
  struct Kind {
    std::string name;
    std::vector<std::shared_ptr<rt::MovieClip>> clips;
  };
  Kind& kindOf(const std::string& name);
  // A handful of kinds, each with as many clips as were ever out at once: a walk finds one.
  std::vector<Kind> kinds_;
};
