#include "preRenderer/ClipPreRenderer.h"

#include <utility>

#include "platform/bitmap/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/services/Timer.h"

namespace {

int stateCount(const ClipDescriptor& d) {
  if (!d.originalClip) return 0;
  return d.autoCreateStateLabels ? d.originalClip->totalFrames() : int(d.stateLabels.size());
}

// The named child when the descriptor names one the clip has, else the bottom-most child.
std::shared_ptr<rt::DisplayObject> animatedChild(const ClipDescriptor& d) {
  rt::MovieClip& clip = *d.originalClip;
  if (!d.animInstanceName.empty())
    if (auto named = clip.getChildByName(d.animInstanceName)) return named;
  return clip.numChildren() > 0 ? clip.getChildAt(0) : nullptr;
}

// Sends the state clip to the state under the cursor and names it. False when the state has no
// frame to go to (a named state whose label the clip lacks): such a state converts nothing.
bool enterState(const ClipDescriptor& d, int stateIndex, std::string& stateLabel) {
  rt::MovieClip& clip = *d.originalClip;
  if (d.autoCreateStateLabels) {
    const int frame = stateIndex + 1;
    if (clip.currentFrame() != frame) clip.gotoAndStop(frame);
    stateLabel = d.stateLabelPrefix + std::to_string(frame);
    return true;
  }
  const std::string& label = d.stateLabels[size_t(stateIndex)];
  stateLabel = label;
  // An unknown label would leave the clip where it is, and its frames would be filed under a
  // state they do not show.
  if (!clip.definition() || clip.definition()->frameOfLabel(label) == 0) return false;
  if (clip.currentFrameLabel() != label) clip.gotoAndStop(label);
  return true;
}

}  // namespace

ClipPreRenderer::ClipPreRenderer() : timer_(std::make_unique<rt::Timer>(TIMERDELAY, [this] { onTimer(); })) {}

ClipPreRenderer::~ClipPreRenderer() = default;

void ClipPreRenderer::startPreRenderer(std::vector<std::shared_ptr<ClipDescriptor>> descriptors) {
  if (preRenderDone) return;
  originalClipDescriptors = std::move(descriptors);
  currentDescriptor = 0;
  currentState = 0;
  currentStateFrame = 1;
  currentStateLabel.clear();
  preRenderedDescriptors.clear();
  // A descriptor handed in again after an unfinished start would otherwise get its states'
  // frames appended a second time.
  for (auto& d : originalClipDescriptors)
    if (d) d->preRenderedFrames.reset();
  timer_->start();
}

void ClipPreRenderer::startParticles(std::shared_ptr<rt::MovieClip> particlesClip) {
  if (preRenderDone || !particlesClip) return;
  auto d = std::make_shared<ClipDescriptor>();
  d->clipID = "particles";
  d->originalClip = std::move(particlesClip);
  d->useSmoothing = false;
  d->autoCreateStateLabels = true;
  d->stateLabelPrefix = "particle";
  startPreRenderer({d});
}

void ClipPreRenderer::onTimer() {
  if (preRenderDone) {
    timer_->stop();
    return;
  }
  onePreRenderCycle();
  timer_->start();
}

void ClipPreRenderer::onePreRenderCycle() {
  if (currentDescriptor >= int(originalClipDescriptors.size())) {
    preRenderDone = true;
    return;
  }
  // Held, not referenced: the frame scripts a goto runs could hand the pre-renderer a new list.
  const std::shared_ptr<ClipDescriptor> d = originalClipDescriptors[size_t(currentDescriptor)];
  if (d && !preRenderedDescriptors.count(d->clipID)) preRenderedDescriptors[d->clipID] = d;

  if (d && currentState < stateCount(*d)) {
    std::shared_ptr<rt::DisplayObject> child;
    if (enterState(*d, currentState, currentStateLabel)) child = animatedChild(*d);
    auto* anim = dynamic_cast<rt::MovieClip*>(child.get());
    // A child that is not a timeline shows one frame.
    const int childFrames = !child ? 0 : anim ? anim->totalFrames() : 1;
    if (currentStateFrame <= childFrames) {
      if (anim) anim->gotoAndStop(currentStateFrame);
      if (!d->preRenderedFrames) d->preRenderedFrames.emplace();
      (*d->preRenderedFrames)[currentStateLabel].frames.push_back(preRenderAFrame(*child, d->useSmoothing));
      ++currentStateFrame;
    } else {
      ++currentState;
      currentStateFrame = 1;
    }
    return;
  }
  ++currentDescriptor;
  currentState = 0;
  currentStateFrame = 1;
}

std::shared_ptr<OnePreRenderedFrame> ClipPreRenderer::preRenderAFrame(rt::DisplayObject& clip, bool smoothing) {
  double left, top, width, height;
  std::shared_ptr<rt::DisplayObject> mask;
  if (auto* container = dynamic_cast<rt::DisplayObjectContainer*>(&clip)) mask = container->getChildByName("clipmask");
  if (mask) {
    const rt::Rect b = mask->getBounds(&clip);
    left = b.x;
    top = b.y;
    width = mask->width();
    height = mask->height();
  } else {
    const rt::Rect b = clip.getBounds(&clip);
    left = b.x;
    top = b.y;
    width = clip.width();
    height = clip.height();
  }
  auto frame = std::make_shared<OnePreRenderedFrame>();
  frame->frameData =
      std::make_shared<rt::BitmapData>(int(width), int(height), true, 0x00000000, rt::Stage::density());
  // Drawn in the clip's own coordinates: its placement in the parent goes into the offsets.
  const rt::Matrix m = rt::Matrix::translation(-left, -top);
  const rt::Rect maskRect{0, 0, width, height};
  frame->frameData->draw(clip, m, rt::ColorTransform{}, smoothing, mask ? &maskRect : nullptr);
  frame->xOff = left + clip.x();
  frame->yOff = top + clip.y();
  return frame;
}

std::shared_ptr<OnePreRenderedFrame> ClipPreRenderer::getPreRenderedFrame(const std::string& clipID,
                                                                          const std::string& state, int frame) const {
  if (frame < 1) return nullptr;
  auto d = preRenderedDescriptors.find(clipID);
  if (d == preRenderedDescriptors.end() || !d->second->preRenderedFrames) return nullptr;
  auto s = d->second->preRenderedFrames->find(state);
  if (s == d->second->preRenderedFrames->end() || s->second.frames.empty()) return nullptr;
  const auto& frames = s->second.frames;
  const int count = int(frames.size());
  const std::shared_ptr<OnePreRenderedFrame>& f = frames[size_t((frame > count ? count : frame) - 1)];
  f->totalFramesInAnim = count;
  return f;
}

bool ClipPreRenderer::atRest() const { return preRenderDone || (originalClipDescriptors.empty() && !timer_->running()); }

void ClipPreRenderer::framesAhead(std::deque<std::function<void()>>& jobs) {
  framesMade_.clear();
  if (!preRenderDone) return;
  for (const std::shared_ptr<ClipDescriptor>& d : originalClipDescriptors) {
    if (!d || !d->preRenderedFrames) continue;
    for (int s = 0; s < stateCount(*d); ++s)
      jobs.push_back([this, d, s] {
        if (!enterState(*d, s, currentStateLabel)) return;
        auto found = d->preRenderedFrames->find(currentStateLabel);
        if (found == d->preRenderedFrames->end()) return;
        std::shared_ptr<rt::DisplayObject> child = animatedChild(*d);
        if (!child) return;
        auto* anim = dynamic_cast<rt::MovieClip*>(child.get());
        auto& frames = found->second.frames;
        for (size_t k = 0; k < frames.size(); ++k) {
          if (anim) anim->gotoAndStop(int(k) + 1);
          framesMade_.emplace_back(frames[k], preRenderAFrame(*child, d->useSmoothing)->frameData);
        }
      });
  }
}

void ClipPreRenderer::takeFramesAhead() {
  // In place: the particle effects hold the frames' bitmaps themselves.
  for (auto& [frame, made] : framesMade_) {
    if (frame->frameData) *frame->frameData = std::move(*made);
    else frame->frameData = made;
  }
  framesMade_.clear();
}

bool ClipPreRenderer::timerRunning() const { return timer_->running(); }
