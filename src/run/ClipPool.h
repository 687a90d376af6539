#pragma once
#include <memory>
#include <string>

namespace rt {
class MovieClip;
}

// The art's clips that sections and the run show over and over (coins, mines, sparkles...), made
// once and handed out again for the rest of the process, so later sections and runs make none.
// A clip is free again once nothing but the pool holds it and it stands in no container; handed
// out again it starts over as the library would make it (MovieClip::restart).
class ClipPool {
 public:
  // A free clip of the library clip `name`, or a new one; null when the art has no such clip.
  static std::shared_ptr<rt::MovieClip> take(const std::string& name);
  // Makes clips of `name` until `count` are kept, each with every frame built once and at rest out
  // of the tick, so handing them out later makes nothing.
  static void prepare(const std::string& name, int count);
  // Puts a clip a section let go of at rest (out of the tick) until it is handed out again.
  static void rest(rt::MovieClip& clip);
  // Clips kept, free or not.
  static size_t kept();
  static size_t kept(const std::string& name);
  // Back to the process-start state: the pool lets go of every clip.
  static void reset();
};
