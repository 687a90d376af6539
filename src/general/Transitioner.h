#pragma once
#include <functional>
#include <string>

#include "platform/display/MovieClip.h"

// The transition clip: covers the view, runs the pending action at its mid-point, sends the root
// clip to the pending label and uncovers the view again.
class Transitioner : public rt::MovieClip {
 public:
  static constexpr int REST_FRAME = 7;
  static constexpr int MID_FRAME = 17;

  // The root clip, which holds this clip in its tree (set by the game's controller).
  std::weak_ptr<rt::MovieClip> theRoot;
  void setRoot(const rt::MovieClipPtr& root) { theRoot = root; }

  std::string frameLabel;
  std::function<void()> transEndFunction;

  void constructed() override;
  // Starts a transition to `label` (goto, but that is a keyword in C++). A request made before the
  // running transition's mid-point replaces its label and action.
  void goTo(const std::string& label, std::function<void()> action = {});
  void transEnd();
};
