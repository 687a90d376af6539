#include "platform/display/MovieClip.h"

#include <algorithm>

#include <typeinfo>

#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"
#include "platform/World.h"

namespace rt {

namespace {

// Over every world: what a leak check counts.
size_t liveClips = 0;

void applyPlacement(DisplayObject& o, const Placement& p) {
  o.setX(p.x);
  o.setY(p.y);
  o.setScaleX(p.scaleX);
  o.setScaleY(p.scaleY);
  o.setRotation(p.rotation);
  o.setAlpha(p.alpha);
  o.setVisible(p.visible);
}

}  // namespace

MovieClip::MovieClip() {
  World& w = world();
  registryIndex_ = w.clips_.size();
  w.clips_.push_back(this);
  ++liveClips;
}

MovieClip::~MovieClip() {
  if (registryIndex_ != SIZE_MAX) world().clips_[registryIndex_] = nullptr;
  --liveClips;
}

size_t MovieClip::liveClipCount() { return liveClips; }

void MovieClip::setSoundHandler(std::function<void(const std::string& name, bool music)> fn) {
  World::current().soundHandler_ = std::move(fn);
}

MovieClip::ScriptHold::ScriptHold() : world_(World::current()) { ++world_.scriptsHeld_; }
MovieClip::ScriptHold::~ScriptHold() { --world_.scriptsHeld_; }

void MovieClip::compactRegistry(World& w) {
  if (w.clipWalkers_ > 0) return;
  auto& reg = w.clips_;
  size_t j = 0;
  for (size_t i = 0; i < reg.size(); ++i) {
    if (!reg[i]) continue;
    reg[i]->registryIndex_ = j;
    reg[j++] = reg[i];
  }
  reg.resize(j);
}

void MovieClip::setDefinition(const ClipDef* def) {
  // A second definition replaces the first: the old timeline's objects go.
  for (auto& s : slots_) {
    auto o = s.obj.lock();
    if (s.present && o && o->parent() == this) removeChild(o.get());
  }
  def_ = def;
  currentFrame_ = 1;
  playing_ = true;
  frameChangedThisTick_ = pendingConstruct_ = false;
  slots_.assign(def ? def->instances.size() : 0, Slot{});
  scratch_.assign(slots_.size(), -1);
  if (def && def->totalFrames() > 0) {
    ++frameEntry_;
    constructChildren(1);
  }
}

int MovieClip::totalFrames() const { return def_ ? std::max(1, def_->totalFrames()) : 1; }

std::string MovieClip::currentLabel() const {
  std::string out;
  if (!def_) return out;
  for (auto& [label, f] : def_->labels)
    if (f <= currentFrame_) out = label;
  return out;
}

std::string MovieClip::currentFrameLabel() const {
  if (!def_) return {};
  const std::string* l = def_->labelOn(currentFrame_);
  return l ? *l : std::string();
}

void MovieClip::addFrameScript(int frame, std::function<void()> fn) {
  if (!fn) return;
  frameScripts_[frame].push_back(std::make_shared<std::function<void()>>(std::move(fn)));
}

void MovieClip::clearFrameScripts(int frame) { frameScripts_.erase(frame); }

// Leaves the old frame: takes away the timeline objects the new frame does not hold and moves the
// kept ones whose placement changed. Creation of new ones is a separate step.
void MovieClip::removeStaleChildren(int frame) {
  currentFrame_ = frame;
  uint64_t entry = ++frameEntry_;
  if (!def_ || frame < 1 || frame > def_->totalFrames()) return;
  const FrameDef& fr = def_->frames[size_t(frame - 1)];
  std::fill(scratch_.begin(), scratch_.end(), -1);
  for (size_t k = 0; k < fr.placements.size(); ++k) {
    int inst = fr.placements[k].instance;
    if (inst >= 0 && size_t(inst) < scratch_.size()) scratch_[size_t(inst)] = int(k);
  }
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.present) continue;
    int k = scratch_[i];
    if (k < 0) {
      auto o = s.obj.lock();
      auto spare = std::move(s.spare);
      s = Slot{};
      s.spare = std::move(spare);
      if (o && o->parent() == this) {
        // Plain drawings are kept for the instance's return (a spinning coin's glints come and go
        // every few frames); anything else code may hold on to, so it goes.
        const DisplayObject& gone = *o;
        const std::type_info& kind = typeid(gone);
        if (kind == typeid(Shape) || (keepsClips_ && (kind == typeid(MovieClip) || kind == typeid(TextField))))
          s.spare = o;
        // A kept clip rests out of the tick until it is shown again.
        if (s.spare == o && kind == typeid(MovieClip)) static_cast<MovieClip&>(*o).suspend();
        removeChild(o.get());
        if (frameEntry_ != entry) return;  // a listener sent this clip elsewhere
      }
    } else {
      const Placement& p = fr.placements[size_t(k)];
      if (p == s.last) continue;
      s.last = p;
      auto o = s.obj.lock();
      if (o && o->parent() == this) applyPlacement(*o, p);
    }
  }
}

void MovieClip::constructChildren(int frame) {
  if (!def_ || frame < 1 || frame > def_->totalFrames()) return;
  auto keep = weak_from_this().lock();
  uint64_t entry = frameEntry_;
  const FrameDef& fr = def_->frames[size_t(frame - 1)];
  Library& lib = Library::instance();
  // What the timeline makes belongs to the clip's world, whoever asked for the frame.
  World::Enter in(world());
  for (size_t k = 0; k < fr.placements.size(); ++k) {
    const Placement& p = fr.placements[k];
    if (p.instance < 0 || size_t(p.instance) >= slots_.size()) continue;
    Slot& s = slots_[size_t(p.instance)];
    if (s.present) continue;
    s.present = true;
    s.last = p;
    auto obj = takeSpare(s, def_->instances[size_t(p.instance)]);
    if (!obj) obj = lib.createInstance(def_->instances[size_t(p.instance)], false);
    if (!obj) continue;
    s.obj = obj;
    applyPlacement(*obj, p);
    // Just above the nearest timeline object below it in this frame's order.
    int at = 0;
    for (size_t j = k; j-- > 0;) {
      int inst = fr.placements[j].instance;
      if (inst < 0 || size_t(inst) >= slots_.size()) continue;
      auto below = slots_[size_t(inst)].obj.lock();
      if (below && below->parent() == this) {
        at = getChildIndex(below.get()) + 1;
        break;
      }
    }
    addChildAt(obj, at);
    if (auto* mc = dynamic_cast<MovieClip*>(obj.get())) {
      if (keepsClips_) mc->keepTimelineClips();
      mc->runInitialScripts();
    }
    if (frameEntry_ != entry || currentFrame_ != frame) return;
  }
  // Kept objects follow the frame's order among themselves; code-added children stay put.
  int prev = -1;
  for (auto& p : fr.placements) {
    if (p.instance < 0 || size_t(p.instance) >= slots_.size()) continue;
    auto o = slots_[size_t(p.instance)].obj.lock();
    if (!o || o->parent() != this) continue;
    int ci = getChildIndex(o.get());
    if (ci < prev) setChildIndex(o.get(), prev);
    else prev = ci;
  }
}

// The slot's kept drawing, made again as the library would make the instance, when nothing else
// can tell it from a new one: no other owner, no parent, no listener, not under the pointer.
std::shared_ptr<DisplayObject> MovieClip::takeSpare(Slot& s, const InstanceDef& def) {
  if (!s.spare) return nullptr;
  std::shared_ptr<DisplayObject> o = std::move(s.spare);
  if (o.use_count() != 1 || o->parent() || o->hasAnyListener()) return nullptr;
  if (const Stage* st = world().stage(); st && st->pointerRefersTo(o.get())) return nullptr;
  if (auto* mc = dynamic_cast<MovieClip*>(o.get())) {
    if (def.kind != InstanceKind::Clip || !mc->def_ || mc->def_->name != def.symbol) return nullptr;
    // Its first frame's scripts wait until the timeline has placed it, as a new one's do.
    mc->resetDisplayState();
    mc->restartTimeline();
    mc->setName(def.name);
    mc->setMouseEnabled(def.mouseEnabled);
    return o;
  }
  if (auto* tf = dynamic_cast<TextField*>(o.get())) {
    if (def.kind != InstanceKind::Text) return nullptr;
    tf->resetDisplayState();
    tf->setFormat(def.format);
    tf->setBox(def.box);
    if (tf->text() != def.text) tf->setText(def.text);
    tf->setName(def.name);
    tf->setMouseEnabled(def.mouseEnabled);
    return o;
  }
  auto& shape = static_cast<Shape&>(*o);
  if (def.kind == InstanceKind::Drawing) {
    const Library& lib = Library::instance();
    const DrawingDef* d = def.drawing >= 0 ? lib.drawing(def.drawing) : lib.drawing(def.symbol);
    if (!d) return nullptr;
    shape.resetTo(d, {});
  } else if (def.kind == InstanceKind::Rect) {
    shape.resetTo(nullptr, def.box);
  } else {
    return nullptr;
  }
  shape.resetDisplayState();
  shape.setName(def.name);
  shape.setMouseEnabled(def.mouseEnabled);
  return o;
}

void MovieClip::reRegister() {
  auto& reg = world().clips_;
  if (registryIndex_ != SIZE_MAX) reg[registryIndex_] = nullptr;
  registryIndex_ = reg.size();
  reg.push_back(this);
}

void MovieClip::keepTimelineClips() {
  keepsClips_ = true;
  for (auto& sl : slots_)
    if (auto mc = std::dynamic_pointer_cast<MovieClip>(sl.obj.lock())) mc->keepTimelineClips();
}

void MovieClip::prepareEveryFrame() {
  if (!def_) return;
  auto keep = weak_from_this().lock();
  World& w = world();
  ++w.scriptsHeld_;
  const int n = def_->totalFrames();
  for (int f = 1; f <= n + 1; ++f) {
    const int frame = f > n ? 1 : f;
    if (frame != currentFrame_) {
      removeStaleChildren(frame);
      constructChildren(frame);
    }
    if (f > n) break;
    for (auto& sl : slots_)
      if (auto mc = std::dynamic_pointer_cast<MovieClip>(sl.obj.lock()); mc && sl.present) mc->prepareEveryFrame();
  }
  --w.scriptsHeld_;
  frameChangedThisTick_ = pendingConstruct_ = false;
  initialScriptsPending_ = true;
}

void MovieClip::suspend() {
  if (registryIndex_ != SIZE_MAX) world().clips_[registryIndex_] = nullptr;
  registryIndex_ = SIZE_MAX;
  playing_ = false;
  frameChangedThisTick_ = pendingConstruct_ = false;
  for (auto& sl : slots_) {
    if (auto mc = std::dynamic_pointer_cast<MovieClip>(sl.obj.lock())) mc->suspend();
    if (auto mc = std::dynamic_pointer_cast<MovieClip>(sl.spare)) mc->suspend();
  }
}

void MovieClip::restart() {
  auto keep = weak_from_this().lock();
  resetDisplayState();
  restartTimeline();
  runInitialScripts();
}

// Everything of restart() but the scripts: registered again, then frame 1 rebuilt, then the nested
// clips in frame order, each registered after its parent as creation would.
void MovieClip::restartTimeline() {
  reRegister();
  playing_ = true;
  frameChangedThisTick_ = pendingConstruct_ = false;
  // Children the timeline did not place go, as a new clip has none.
  for (size_t i = children_.size(); i-- > 0;) {
    if (i >= children_.size()) continue;
    DisplayObject* c = children_[i].get();
    bool placed = false;
    for (auto& sl : slots_)
      if (sl.present && sl.obj.lock().get() == c) placed = true;
    if (!placed) removeChild(c);
  }
  if (!def_ || def_->totalFrames() == 0) return;
  for (auto& sl : slots_) sl.kept = sl.present;
  if (currentFrame_ != 1) {
    removeStaleChildren(1);
    constructChildren(1);
  }
  currentFrame_ = 1;
  ++frameEntry_;
  const FrameDef& fr = def_->frames[0];
  for (const Placement& p : fr.placements) {
    if (p.instance < 0 || size_t(p.instance) >= slots_.size()) continue;
    Slot& sl = slots_[size_t(p.instance)];
    auto o = sl.obj.lock();
    if (!sl.present || !o || o->parent() != this) continue;
    const InstanceDef& def = def_->instances[size_t(p.instance)];
    sl.last = p;
    o->setName(def.name);
    o->setMouseEnabled(def.mouseEnabled);
    applyPlacement(*o, p);
    if (!sl.kept) continue;  // made just now by the rebuild: new already
    sl.kept = false;
    if (auto* mc = dynamic_cast<MovieClip*>(o.get())) {
      mc->restartTimeline();
      mc->initialScriptsPending_ = true;
      mc->runInitialScripts();
    }
  }
  for (auto& sl : slots_) sl.kept = false;
  initialScriptsPending_ = true;
}

void MovieClip::runInitialScripts() {
  if (!initialScriptsPending_) return;
  runScriptsOf(currentFrame_);
}

void MovieClip::runAction(const FrameAction& a) {
  using K = FrameAction::Kind;
  switch (a.kind) {
    case K::Stop: stop(); break;
    case K::Play: play(); break;
    case K::GotoAndPlay:
      if (a.arg.empty()) gotoAndPlay(a.frame); else gotoAndPlay(a.arg);
      break;
    case K::GotoAndStop:
      if (a.arg.empty()) gotoAndStop(a.frame); else gotoAndStop(a.arg);
      break;
    case K::Detach:
      if (parent()) parent()->removeChild(this);
      break;
    case K::Sound:
    case K::Music:
      if (auto& handler = world().soundHandler_) handler(a.arg, a.kind == K::Music);
      break;
  }
}

namespace {

// Frame entries whose scripts are running, one inside another (a goto from a script, a child
// built by a goto). Art whose frame goes to itself, or two frames that go to each other, would
// nest without end; past this many the entry changes the frame but runs no scripts.
constexpr int kMaxNestedEntries = 256;
int nestedEntries = 0;

}  // namespace

void MovieClip::runScriptsOf(int frame) {
  if (world().scriptsHeld_ > 0) return;
  if (nestedEntries >= kMaxNestedEntries) {
    initialScriptsPending_ = false;
    frameChangedThisTick_ = false;
    ++frameEntry_;
    return;
  }
  struct Nested {
    Nested() { ++nestedEntries; }
    ~Nested() { --nestedEntries; }
  } nested;
  // Held so a script that drops the last reference to this clip does not pull it from under us.
  auto keep = weak_from_this().lock();
  uint64_t entry = ++frameEntry_;
  initialScriptsPending_ = false;
  frameChangedThisTick_ = false;
  if (def_ && frame >= 1 && frame <= def_->totalFrames()) {
    const auto& actions = def_->frames[size_t(frame - 1)].actions;
    for (size_t i = 0; i < actions.size(); ++i) {
      runAction(actions[i]);
      if (frameEntry_ != entry) return;
    }
  }
  for (size_t i = 0;; ++i) {
    auto it = frameScripts_.find(frame);
    if (it == frameScripts_.end() || i >= it->second.size()) break;
    Script fn = it->second[i];  // a copy of the handle: the script may clear its own frame's list
    (*fn)();
    if (frameEntry_ != entry) return;
  }
}

void MovieClip::gotoFrame(int frame, bool andPlay) {
  auto keep = weak_from_this().lock();
  playing_ = andPlay;
  if (!def_ || def_->totalFrames() == 0) return;
  frame = std::clamp(frame, 1, def_->totalFrames());
  if (frame != currentFrame_) {
    removeStaleChildren(frame);
    uint64_t entry = frameEntry_;
    if (currentFrame_ != frame) return;
    constructChildren(frame);
    if (frameEntry_ != entry || currentFrame_ != frame) return;
  }
  pendingConstruct_ = false;
  runScriptsOf(frame);
}

void MovieClip::gotoAndStop(int frame) { gotoFrame(frame, false); }
void MovieClip::gotoAndPlay(int frame) { gotoFrame(frame, true); }

void MovieClip::gotoAndStop(const std::string& label) {
  int f = def_ ? def_->frameOfLabel(label) : 0;
  if (f > 0) gotoFrame(f, false);
}

void MovieClip::gotoAndPlay(const std::string& label) {
  int f = def_ ? def_->frameOfLabel(label) : 0;
  if (f > 0) gotoFrame(f, true);
}

void MovieClip::nextFrame() {
  if (currentFrame_ < totalFrames()) gotoAndStop(currentFrame_ + 1);
  else stop();
}

void MovieClip::prevFrame() {
  if (currentFrame_ > 1) gotoAndStop(currentFrame_ - 1);
  else stop();
}

void World::runTickSteps(bool enterFrame) {
  Enter in(*this);
  MovieClip::advanceAll(*this);
  MovieClip::constructAll(*this);
  if (enterFrame) DisplayObject::dispatchEnterFrame(*this);
  MovieClip::runFrameScripts(*this);
}

void MovieClip::advanceAll() { advanceAll(World::current()); }
void MovieClip::constructAll() { constructAll(World::current()); }
void MovieClip::runFrameScripts() { runFrameScripts(World::current()); }

void MovieClip::advanceAll(World& w) {
  ++w.clipWalkers_;
  auto& reg = w.clips_;
  // Clips created from here on wait for the next tick.
  size_t n = reg.size();
  for (size_t i = 0; i < n; ++i) {
    MovieClip* c = reg[i];
    if (!c || !c->playing_ || !c->def_ || c->def_->totalFrames() <= 1) continue;
    auto keep = c->weak_from_this().lock();
    int next = c->currentFrame_ >= c->def_->totalFrames() ? 1 : c->currentFrame_ + 1;
    c->pendingConstruct_ = true;
    c->frameChangedThisTick_ = true;
    c->removeStaleChildren(next);
  }
  --w.clipWalkers_;
  compactRegistry(w);
}

void MovieClip::constructAll(World& w) {
  ++w.clipWalkers_;
  auto& reg = w.clips_;
  size_t n = reg.size();
  for (size_t i = 0; i < n; ++i) {
    MovieClip* c = reg[i];
    if (!c || !c->pendingConstruct_) continue;
    auto keep = c->weak_from_this().lock();
    c->pendingConstruct_ = false;
    c->constructChildren(c->currentFrame_);
  }
  --w.clipWalkers_;
  compactRegistry(w);
}

void MovieClip::runFrameScripts(World& w) {
  ++w.clipWalkers_;
  auto& reg = w.clips_;
  size_t n = reg.size();
  for (size_t i = 0; i < n; ++i) {
    MovieClip* c = reg[i];
    if (!c || !c->frameChangedThisTick_) continue;
    auto keep = c->weak_from_this().lock();
    c->runScriptsOf(c->currentFrame_);
  }
  --w.clipWalkers_;
  compactRegistry(w);
}

}  // namespace rt
