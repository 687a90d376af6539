/*
 * Serves clips by name: a kept clip goes out again when the pool holds the last reference to it
 * and it has no parent, otherwise the library makes one that the pool keeps as well. Both take and
 * prepare find their list through kindOf, which adds an unknown name.
 */
#include "run/ClipPool.h"

#include <algorithm>
#include <vector>

#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"

ClipPool::Kind& ClipPool::kindOf(const std::string& name) {
  for (Kind& k : kinds_)
    if (k.name == name) return k;
  // May move the other kinds, so a returned reference holds only until the next new name.
  return kinds_.emplace_back(Kind{name, {}});
}

std::shared_ptr<rt::MovieClip> ClipPool::take(const std::string& name) {
  Kind* kind = &kindOf(name);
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

void ClipPool::prepare(const std::string& name, int count) {
  Kind& kind = kindOf(name);
  kind.clips.reserve(size_t(std::max(count, 0)));
  const rt::MovieClip::ScriptHold hold;  // their first frame's scripts run when they are handed out
  // Clips in use count too: with 4 kept, a count of 10 makes 6.
  while (int(kind.clips.size()) < count) {
    auto clip = rt::Library::instance().createClip(name);
    if (!clip) return;
    clip->keepTimelineClips();
    clip->prepareEveryFrame();
    clip->suspend();
    kind.clips.push_back(std::move(clip));
  }
}

void ClipPool::rest(rt::MovieClip& clip) { clip.suspend(); }

size_t ClipPool::kept(const std::string& name) const {
  for (const Kind& k : kinds_)
    if (k.name == name) return k.clips.size();
  return 0;
}

size_t ClipPool::kept() const {
  size_t n = 0;
  for (const Kind& k : kinds_) n += k.clips.size();
  return n;
}
