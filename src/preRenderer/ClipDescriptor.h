#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/MovieClip.h"
#include "preRenderer/PreRenderedFrames.h"

// What the pre-renderer converts, and where its results go.
struct ClipDescriptor {
  std::shared_ptr<rt::MovieClip> originalClip;  // its frames are the states
  bool useSmoothing = true;
  std::string clipID;  // results are filed under it
  // true: every frame of originalClip is a state, labelled stateLabelPrefix + frame number;
  // false: the states are the frame labels in stateLabels, in order.
  bool autoCreateStateLabels = false;
  std::string stateLabelPrefix = "f";
  std::vector<std::string> stateLabels;
  // Instance name of the animated child in each state; empty or absent: the bottom-most child.
  std::string animInstanceName;
  // By state label; absent until the first frame is converted.
  std::optional<std::map<std::string, PreRenderedFrames>> preRenderedFrames;
};
