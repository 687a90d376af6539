#pragma once
#include "general/GameParts.h"
#include "platform/display/MovieClip.h"

// The game's own button: a clip with the looks "out", "over" and "down" that it switches itself
// from pointer events, and that can be locked. Pointer events go to its child `hitbox` when it has
// one. With key activation the space key presses it while it is on the stage.
class SimpleButton : public rt::MovieClip {
 public:
  explicit SimpleButton(GameParts& parts) : parts_(parts) {}
  bool unlocked = true;
  bool allowKeyActivation = false;

  ~SimpleButton() override;
  void constructed() override { init(); }

  virtual void init();
  virtual void disable();
  virtual void enable();
  virtual void over();
  virtual void out();
  virtual void down();
  virtual void click();
  virtual void keyPressed(const rt::Event& e);
  virtual void removeKeyListener();
  virtual void addKeyListener();
  virtual void buttonAction() {}

 protected:
  GameParts& parts_;

 private:
  rt::ListenerId keyListener_ = 0;
  std::weak_ptr<rt::DisplayObject> keyStage_;
};

// The runtime's editor-made button: looks "up", "over" and "down" and a `hitbox` hit area, switched
// by the button itself; it reacts only to a click.
class ButtonButton : public rt::MovieClip {
 public:
  explicit ButtonButton(GameParts& parts) : parts_(parts) {}
  void constructed() override { init(); }
  virtual void init();
  virtual void click();
  virtual void buttonAction() {}

 protected:
  GameParts& parts_;
};
