/*
 * Keeps the definitions of the loaded art, builds display objects from them, and decides when the
 * atlas pages behind them are decoded. pagesFor turns clip names into the pages they need; those
 * go through enqueue to background workers, or to decodeAcross, which blocks until they are in.
 * queueMu_ guards the queue, the stop flag and the count of running workers. Display objects point
 * into the definitions, so clear refuses while such objects live, and a density switch swaps pages
 * and regions inside the definitions instead of replacing them.
 */
#include "platform/library/Library.h"

#include <algorithm>
#include <cmath>

#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/TextField.h"
#include "platform/World.h"

namespace rt {

namespace {

// A clip that holds itself, directly or further down, would build forever: such nesting stops here.
constexpr int kMaxNesting = 64;
// Raised while a clip's definition is being built, so the outermost clip sees 0, the 64th sees 63
// and a 65th is refused. It is a plain int: clips are to be built on one thread at a time.
int nesting = 0;

}  // namespace

Library& Library::instance() {
  static Library lib;
  return lib;
}

Library::~Library() { stopWorkers(); }

// The flag is set under the lock, but the joins happen outside it, since a worker needs the lock
// to see the flag. A page already being decoded is finished first. The state is then reset so that
// enqueue can start workers again.
void Library::stopWorkers() {
  {
    std::lock_guard<std::mutex> lock(queueMu_);
    stopWorkers_ = true;
    queue_.clear();
  }
  for (auto& t : workers_) t.join();
  workers_.clear();
  std::lock_guard<std::mutex> lock(queueMu_);
  stopWorkers_ = false;
  activeWorkers_ = 0;
  decodesAhead_ = false;
}

bool Library::refuseWhileObjectsLive(const std::string& what, std::string* error) const {
  const long live = liveObjects();
  if (live == 0) return false;
  if (error)
    *error = std::string("the art library refuses to ") + what + ": " + std::to_string(live) +
             " display objects made from it are still alive";
  return true;
}

bool Library::clear(std::string* error) {
  // Asked before anything is touched, so a refused clear leaves the library whole.
  if (refuseWhileObjectsLive("clear", error)) return false;
  stopWorkers();
  loaded_ = false;
  density_ = 1;
  dir_.clear();
  pages_.clear();
  clips_.clear();
  drawings_.clear();
  drawingIndex_.clear();
  fonts_.clear();
  return true;
}

namespace {

// How many more threads may help decode: none where the build has no threads (the web page).
size_t spareThreads(size_t want) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  (void)want;
  return 0;
#else
  return std::min<size_t>(want, std::thread::hardware_concurrency());
#endif
}

// Decodes the pages on this thread and a few more, each page once; returns when all are in.
void decodeAcross(const std::vector<AtlasPage*>& pages) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < pages.size();) pages[i]->decode();
  };
  // The machine is shared with whatever else runs: a few threads are plenty for a few pages.
  const size_t helpers = spareThreads(std::min<size_t>(pages.size() ? pages.size() - 1 : 0, 3));
  std::vector<std::thread> pool;
  for (size_t i = 0; i < helpers; ++i) pool.emplace_back(work);
  // This thread works too, so the pages get decoded even without helpers. One page gets no helper,
  // three get up to two, and ten get up to three.
  work();
  for (auto& t : pool) t.join();
}

}  // namespace

void Library::work() {
  for (;;) {
    std::shared_ptr<AtlasPage> page;
    {
      std::lock_guard<std::mutex> lock(queueMu_);
      // The count drops under the same lock that found the queue empty, so enqueue either adds its
      // pages before this look or sees the lower count and can start a new worker.
      if (stopWorkers_ || queue_.empty()) {
        --activeWorkers_;
        return;
      }
      page = std::move(queue_.front());
      queue_.pop_front();
    }
    // Decoded outside the lock, so others can queue pages meanwhile; the shared pointer keeps the
    // page alive even if the library drops it.
    page->prefetch();
  }
}

// With the queue A, B, C and the undecoded pages C, D, first gives C, D, A, B: a page already
// queued moves to the front. Without first the result is A, B, C, D. Decoded pages and repeats are
// dropped.
void Library::enqueue(const std::vector<std::shared_ptr<AtlasPage>>& pages, bool first) {
  std::lock_guard<std::mutex> lock(queueMu_);
  std::deque<std::shared_ptr<AtlasPage>> added;
  for (const auto& p : pages) {
    if (p->decoded() || std::find(added.begin(), added.end(), p) != added.end()) continue;
    auto at = std::find(queue_.begin(), queue_.end(), p);
    if (at != queue_.end()) {
      if (!first) continue;
      queue_.erase(at);
    }
    added.push_back(p);
  }
  queue_.insert(first ? queue_.begin() : queue_.end(), added.begin(), added.end());
  // One queued page wants one worker, more want two. Finished threads stay in workers_ until
  // stopWorkers joins them.
  const int want = int(spareThreads(std::min<size_t>(queue_.size(), 2)));
  while (activeWorkers_ < want) {
    ++activeWorkers_;
    workers_.emplace_back([this] { work(); });
  }
}

void Library::decodeInBackground() {
  if (spareThreads(1) == 0) return;
  // Remembered so that switchDensity queues the new pages as well.
  decodesAhead_ = true;
  std::vector<std::shared_ptr<AtlasPage>> pages;
  for (auto& p : pages_)
    if (!p->drawnOnce() && !p->decoded()) pages.push_back(p);
  enqueue(pages, false);
}

void Library::decodeInBackgroundFor(const std::vector<std::string>& clips, bool firstFrameOnly, bool first) {
  if (spareThreads(1) == 0) return;
  enqueue(pagesFor(clips, firstFrameOnly), first);
}

// Walks the clips down through their nested clips and returns the undecoded pages in the order
// they are met, each once. With firstFrameOnly, nested clips count by their first frame too.
std::vector<std::shared_ptr<AtlasPage>> Library::pagesFor(const std::vector<std::string>& clips,
                                                          bool firstFrameOnly) const {
  std::vector<std::shared_ptr<AtlasPage>> pages;
  std::unordered_map<std::string, bool> seen;
  auto addPage = [&](const std::shared_ptr<AtlasPage>& p) {
    if (p && !p->decoded() && std::find(pages.begin(), pages.end(), p) == pages.end()) pages.push_back(p);
  };
  std::function<void(const std::string&)> visit = [&](const std::string& name) {
    if (seen[name]) return;
    // Marked before going deeper, so a clip that contains itself ends the walk.
    seen[name] = true;
    const ClipDef* c = clip(name);
    if (!c) {
      if (const DrawingDef* d = drawing(name)) addPage(d->page);
      return;
    }
    std::vector<const InstanceDef*> shown;
    if (!firstFrameOnly) {
      for (auto& inst : c->instances) shown.push_back(&inst);
    } else if (!c->frames.empty()) {
      for (auto& p : c->frames[0].placements)
        if (p.instance >= 0 && size_t(p.instance) < c->instances.size()) shown.push_back(&c->instances[size_t(p.instance)]);
    }
    for (const InstanceDef* one : shown) {
      const InstanceDef& inst = *one;
      if (inst.kind == InstanceKind::Drawing) {
        if (const DrawingDef* d = inst.drawing >= 0 ? drawing(inst.drawing) : drawing(inst.symbol)) addPage(d->page);
      } else if (inst.kind == InstanceKind::Clip) {
        visit(inst.symbol);
      } else if (inst.kind == InstanceKind::Text) {
        if (const FontFaceDef* f = font(inst.format.font, inst.format.size, inst.format.bold)) addPage(f->page);
      }
    }
  };
  for (auto& n : clips) visit(n);
  return pages;
}

void Library::decodePagesFor(const std::vector<std::string>& clips) {
  std::vector<AtlasPage*> pages;
  for (auto& p : pagesFor(clips)) pages.push_back(p.get());
  decodeAcross(pages);
}

void Library::decodeAll() {
  std::vector<AtlasPage*> pages;
  for (auto& p : pages_)
    if (!p->decoded()) pages.push_back(p.get());
  decodeAcross(pages);
}

// A failed page counts as decoded, showing clear pixels. Letting it go makes the next direct use
// read the file again; background workers skip it, because prefetch leaves released pages alone.
void Library::forgetFailedPages() {
  for (auto& p : pages_)
    if (p->decoded() && !p->error().empty()) p->release();
}

void Library::releaseDrawnOncePages() {
  for (auto& p : pages_)
    if (p->drawnOnce()) p->release();
}

// Collects, by index, what should be ready at another density: whatever lies on a page decoded
// now, plus what the given clips and their nested clips use on any frame. Indexes serve because
// exchangePlaces accepts only art whose drawings and faces stand in the same order.
Library::DensityWants Library::wantsForSwitch(const std::vector<std::string>& clips) const {
  DensityWants wants;
  std::vector<bool> drawingWanted(drawings_.size()), fontWanted(fonts_.size());
  for (size_t i = 0; i < drawings_.size(); ++i)
    drawingWanted[i] = drawings_[i].page && drawings_[i].page->decoded();
  for (size_t i = 0; i < fonts_.size(); ++i) fontWanted[i] = fonts_[i].page && fonts_[i].page->decoded();
  std::unordered_map<std::string, bool> seen;
  std::function<void(const std::string&)> visit = [&](const std::string& name) {
    if (seen[name]) return;
    seen[name] = true;
    const ClipDef* c = clip(name);
    if (!c) return;
    for (auto& inst : c->instances) {
      if (inst.kind == InstanceKind::Drawing) {
        const DrawingDef* d = inst.drawing >= 0 ? drawing(inst.drawing) : drawing(inst.symbol);
        for (size_t i = 0; d && i < drawings_.size(); ++i)
          if (&drawings_[i] == d) drawingWanted[i] = true;
      } else if (inst.kind == InstanceKind::Clip) {
        visit(inst.symbol);
      } else if (inst.kind == InstanceKind::Text) {
        const FontFaceDef* f = font(inst.format.font, inst.format.size, inst.format.bold);
        for (size_t i = 0; f && i < fonts_.size(); ++i)
          if (&fonts_[i] == f) fontWanted[i] = true;
      }
    }
  };
  for (auto& n : clips) visit(n);
  for (size_t i = 0; i < drawingWanted.size(); ++i)
    if (drawingWanted[i]) wants.drawings.push_back(int(i));
  for (size_t i = 0; i < fontWanted.size(); ++i)
    if (fontWanted[i]) wants.fonts.push_back(int(i));
  return wants;
}

// The checks all come before the first swap, so a refusal leaves both sides as they were. On
// success other holds the old pages and places, and a second call would swap them back.
bool Library::exchangePlaces(DensityPages& other, std::string* error) {
  auto refuse = [&](const std::string& why) {
    if (error) *error = "the art library refuses pages of density " + std::to_string(other.density) + ": " + why;
    return false;
  };
  if (!loaded_) return refuse("nothing is loaded");
  if (other.dir != dir_) return refuse("they are of " + other.dir + ", not " + dir_);
  if (other.drawings.size() != drawings_.size() || other.fonts.size() != fonts_.size())
    return refuse("their art has other drawings or faces");
  for (size_t i = 0; i < drawings_.size(); ++i)
    if (other.drawings[i].id != drawings_[i].id) return refuse("drawing " + std::to_string(i) + " is another one");
  for (size_t i = 0; i < fonts_.size(); ++i) {
    const FontFaceDef &a = fonts_[i], &b = other.fonts[i];
    if (a.family != b.family || a.bold != b.bold || a.size != b.size || a.glyphs.size() != b.glyphs.size())
      return refuse("face " + std::to_string(i) + " is another one");
  }
  // The definitions stay where they are (objects point into them); only their places move.
  for (size_t i = 0; i < drawings_.size(); ++i) {
    DrawingDef &d = drawings_[i], &n = other.drawings[i];
    std::swap(d.page, n.page);
    std::swap(d.region, n.region);
    std::swap(d.offsetX, n.offsetX);
    std::swap(d.offsetY, n.offsetY);
    std::swap(d.width, n.width);
    std::swap(d.height, n.height);
  }
  for (size_t i = 0; i < fonts_.size(); ++i) {
    std::swap(fonts_[i].page, other.fonts[i].page);
    std::swap(fonts_[i].glyphs, other.fonts[i].glyphs);
  }
  std::swap(pages_, other.pages);
  std::swap(density_, other.density);
  return true;
}

bool Library::switchDensity(DensityPages&& next, std::string* error) {
  if (!exchangePlaces(next, error)) return false;
  // The old pages' queue goes with them; a worker at one finishes it on its own, unwaited for.
  {
    std::lock_guard<std::mutex> lock(queueMu_);
    queue_.clear();
  }
  if (decodesAhead_) decodeInBackground();
  return true;
}

void Library::registerClass(const std::string& className, Factory f) {
  World::current().linkClass(className, std::move(f));
}

void Library::resetClasses() { World::current().unlinkClasses(); }

// Returns null for an unknown name or when clips nest too deep. The class's factory makes the
// object if one is linked; a plain MovieClip takes its place when there is none or it gives null.
std::shared_ptr<MovieClip> Library::buildClip(const std::string& name, bool runFirstFrameScripts) const {
  const ClipDef* def = clip(name);
  if (!def || nesting >= kMaxNesting) return nullptr;
  std::shared_ptr<MovieClip> mc;
  if (!def->className.empty()) {
    if (const World::Factory* make = World::current().classFactory(def->className)) mc = (*make)();
  }
  if (!mc) mc = std::make_shared<MovieClip>();
  mc->madeFrom_ = made_;
  ++nesting;
  mc->setDefinition(def);
  --nesting;
  // The scripts are marked pending before constructed() is called and run after it; with
  // runFirstFrameScripts false they are not run here.
  mc->initialScriptsPending_ = true;
  mc->constructed();
  if (runFirstFrameScripts) mc->runInitialScripts();
  return mc;
}

std::shared_ptr<MovieClip> Library::createClip(const std::string& name) const { return buildClip(name, true); }

std::shared_ptr<DisplayObject> Library::createInstance(const InstanceDef& def) const {
  return createInstance(def, true);
}

std::shared_ptr<DisplayObject> Library::createInstance(const InstanceDef& def, bool runFirstFrameScripts) const {
  std::shared_ptr<DisplayObject> obj;
  switch (def.kind) {
    case InstanceKind::Drawing: {
      const DrawingDef* d = def.drawing >= 0 ? drawing(def.drawing) : drawing(def.symbol);
      if (!d) return nullptr;
      obj = std::make_shared<Shape>(d);
      break;
    }
    case InstanceKind::Clip:
      obj = buildClip(def.symbol, runFirstFrameScripts);
      if (!obj) return nullptr;
      break;
    case InstanceKind::Text: {
      auto tf = std::make_shared<TextField>();
      tf->setFormat(def.format);
      tf->setBox(def.box);
      tf->setText(def.text);
      obj = tf;
      break;
    }
    case InstanceKind::Rect:
      obj = Shape::rectangle(def.box);
      break;
  }
  // For a clip, constructed() and the first-frame scripts, if asked for, have been called by now,
  // so they come before the name and the mouse setting are given.
  obj->madeFrom_ = made_;
  obj->setName(def.name);
  obj->setMouseEnabled(def.mouseEnabled);
  return obj;
}

const ClipDef* Library::clip(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

const DrawingDef* Library::drawing(int index) const {
  if (index < 0 || size_t(index) >= drawings_.size()) return nullptr;
  return &drawings_[size_t(index)];
}

const DrawingDef* Library::drawing(const std::string& id) const {
  auto it = drawingIndex_.find(id);
  return it == drawingIndex_.end() ? nullptr : drawing(it->second);
}

const FontFaceDef* Library::font(const std::string& family, double size, bool bold) const {
  // Nearest size among the faces of the wanted weight; the other weight only when it has none.
  const FontFaceDef* best = nullptr;
  auto better = [&](const FontFaceDef& f) {
    if (!best) return true;
    // Weight comes before size: asked for bold 12, a bold 30 beats a regular 12.
    if ((f.bold == bold) != (best->bold == bold)) return f.bold == bold;
    double df = std::fabs(f.size - size), db = std::fabs(best->size - size);
    if (df != db) return df < db;
    // Asked for 16 with faces of 12 and 20, both are 4 away and 20 wins.
    return f.size > best->size;  // a tie scales down from the larger one
  };
  for (auto& f : fonts_)
    if (f.family == family && better(f)) best = &f;
  return best;
}

// A later clip of the same name replaces the earlier one.
void Library::addClip(ClipDef def) {
  std::string n = def.name;
  clips_[n] = std::move(def);
}

int Library::addDrawing(DrawingDef def) {
  int idx = int(drawings_.size());
  // A drawing without an id is reached by index only. If an id comes twice, the lookup finds the
  // later drawing, while the earlier one keeps its index.
  if (!def.id.empty()) drawingIndex_[def.id] = idx;
  drawings_.push_back(std::move(def));
  return idx;
}

void Library::addFont(FontFaceDef def) { fonts_.push_back(std::move(def)); }

}  // namespace rt
