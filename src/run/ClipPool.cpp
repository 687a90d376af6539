#include "run/ClipPool.h"

#include <vector>

#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"

namespace {

struct Kind {
  std::string name;
  std::vector<std::shared_ptr<rt::MovieClip>> clips;
};

// A handful of kinds, each with as many clips as were ever out at once: a walk finds one.
std::vector<Kind>& kinds() {
  static std::vector<Kind> k;
  return k;
}

}  // namespace

std::shared_ptr<rt::MovieClip> ClipPool::take(const std::string& name) {
  Kind* kind = nullptr;
  for (Kind& k : kinds())
    if (k.name == name) kind = &k;
  if (!kind) kind = &kinds().emplace_back(Kind{name, {}});
  for (auto& c : kind->clips) {
    if (c.use_count() == 1 && !c->parent()) {
      c->restart();
      return c;
    }
  }
  auto clip = rt::Library::instance().createClip(name);
  if (!clip) return nullptr;
  // Nothing holds on to a pooled clip's timeline clips: they can be kept and started over too.
  clip->keepTimelineClips();
  kind->clips.push_back(clip);
  return clip;
}

size_t ClipPool::kept() {
  size_t n = 0;
  for (const Kind& k : kinds()) n += k.clips.size();
  return n;
}

void ClipPool::reset() { kinds().clear(); }
