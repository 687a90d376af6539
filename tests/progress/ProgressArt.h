#pragma once
#include <initializer_list>
#include <string>

#include "platform/library/Library.h"

// Small hand-made clips standing in for the art the progress code drives.

inline rt::FrameAction act(rt::FrameAction::Kind kind, std::string arg = "", int frame = 0) {
  rt::FrameAction a;
  a.kind = kind;
  a.arg = std::move(arg);
  a.frame = frame;
  return a;
}

// A pop-up clip as the art has it: idle on frame 1, an animation from frame 2 that ends by going
// back to frame 1, and a `message` child with one frame per mission after a blank one.
// `popLength` is the number of frames of the animation.
inline void addPopUpArt(int popLength) {
  rt::ClipDef message;
  message.name = "testMissionMessage";
  message.frames.resize(50);
  message.frames[0].actions.push_back(act(rt::FrameAction::Kind::Stop));
  rt::Library::instance().addClip(message);

  rt::ClipDef pop;
  pop.name = "testMissionPop";
  rt::InstanceDef child;
  child.id = 1;
  child.kind = rt::InstanceKind::Clip;
  child.name = "message";
  child.symbol = "testMissionMessage";
  pop.instances.push_back(child);
  pop.frames.resize(size_t(1 + popLength));
  for (auto& f : pop.frames) f.placements.push_back(rt::Placement{});
  pop.frames[0].actions.push_back(act(rt::FrameAction::Kind::Stop));
  pop.frames.back().actions.push_back(act(rt::FrameAction::Kind::GotoAndStop, "", 1));
  rt::Library::instance().addClip(pop);
}

// A sounds clip ("testSounds") with one child per effect; entering frame 2 of a child sounds it.
inline void addSoundArt(std::initializer_list<const char*> effects) {
  rt::ClipDef sounds;
  sounds.name = "testSounds";
  sounds.frames.resize(1);
  for (const char* name : effects) {
    rt::ClipDef effect;
    effect.name = std::string("testSound_") + name;
    effect.frames.resize(2);
    effect.frames[0].actions.push_back(act(rt::FrameAction::Kind::Stop));
    effect.frames[1].actions.push_back(act(rt::FrameAction::Kind::Sound, name));
    effect.frames[1].actions.push_back(act(rt::FrameAction::Kind::Stop));
    rt::Library::instance().addClip(effect);
    rt::InstanceDef child;
    child.id = int(sounds.instances.size()) + 1;
    child.kind = rt::InstanceKind::Clip;
    child.name = name;
    child.symbol = effect.name;
    rt::Placement p;
    p.instance = int(sounds.instances.size());
    sounds.instances.push_back(child);
    sounds.frames[0].placements.push_back(p);
  }
  rt::Library::instance().addClip(sounds);
}
