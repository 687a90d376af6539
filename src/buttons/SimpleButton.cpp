/*
 * Gives clips their button behaviour: pointer events on the hit area switch the looks, and a click
 * ends in the virtual buttonAction. SimpleButton adds a lock and, on request, a key listener on
 * the stage, which it adds and removes as the button comes and goes. ButtonButton has neither.
 */
#include "buttons/SimpleButton.h"

#include "buttons/FocusRing.h"
#include "general/Key.h"
#include "platform/display/Stage.h"

namespace {

rt::DisplayObject* pointerTarget(rt::MovieClip& button) {
  auto hit = button.getChildByName("hitbox");
  return hit ? hit.get() : &button;
}

}  // namespace

// The stage's listener captures this button, so it must not outlive it.
SimpleButton::~SimpleButton() { removeKeyListener(); }

void SimpleButton::init() {
  setButtonMode(true);
  setUseHandCursor(unlocked);
  rt::DisplayObject* t = pointerTarget(*this);
  t->addEventListener(rt::EventType::MouseOver, [this](rt::Event&) { over(); });
  t->addEventListener(rt::EventType::MouseOut, [this](rt::Event&) { out(); });
  t->addEventListener(rt::EventType::MouseDown, [this](rt::Event&) { down(); });
  // After a release the pointer is still on the button, hence the over look and not out.
  t->addEventListener(rt::EventType::MouseUp, [this](rt::Event&) { over(); });
  t->addEventListener(rt::EventType::Click, [this](rt::Event&) { click(); });
  if (allowKeyActivation) {
    addEventListener(rt::EventType::AddedToStage, [this](rt::Event&) { addKeyListener(); });
    addEventListener(rt::EventType::RemovedFromStage, [this](rt::Event&) { removeKeyListener(); });
    // A button already on the stage gets no further AddedToStage for this arrival, so it starts
    // listening here.
    if (stage()) addKeyListener();
  }
}

void SimpleButton::disable() {
  unlocked = false;
  setUseHandCursor(false);
}

void SimpleButton::enable() {
  unlocked = true;
  setUseHandCursor(true);
}

void SimpleButton::over() {
  if (unlocked) gotoAndStop("over");
}

// Not held back by the lock, so a button locked under the pointer can still return to its resting
// look.
void SimpleButton::out() { gotoAndStop("out"); }

void SimpleButton::down() {
  if (unlocked) gotoAndStop("down");
}

void SimpleButton::click() {
  if (unlocked) buttonAction();
}

void SimpleButton::keyPressed(const rt::Event& e) {
  // The pad's A is Space here unless the focus highlight shows (then it presses what it is on).
  const FocusRing& ring = *parts_.focusRing;
  // The highlight already acted on this event, or is about to with the pad's A; going on would run
  // a second action for one press.
  if (ring.took(e) || (e.keyCode == Key::PAD_A && ring.showing())) return;
  if (parts_.key->isDown(Key::SPACE)) buttonAction();
}

void SimpleButton::addKeyListener() {
  rt::Stage* s = stage();
  // Id 0 means not listening. The test keeps a repeated call from adding a second listener, which
  // would double the action.
  if (!s || keyListener_) return;
  keyStage_ = s->weak_from_this();
  keyListener_ = s->addEventListener(rt::EventType::KeyDown, [this](rt::Event& e) { keyPressed(e); });
}

// Clearing the id lets the button listen again when it returns to the stage; if the stage is gone
// there is nothing to remove.
void SimpleButton::removeKeyListener() {
  if (!keyListener_) return;
  if (auto s = keyStage_.lock()) s->removeEventListener(keyListener_);
  keyListener_ = 0;
  keyStage_.reset();
}

void ButtonButton::init() {
  setButtonMode(true);
  rt::DisplayObject* t = pointerTarget(*this);
  t->addEventListener(rt::EventType::MouseOver, [this](rt::Event&) { gotoAndStop("over"); });
  t->addEventListener(rt::EventType::MouseOut, [this](rt::Event&) { gotoAndStop("up"); });
  t->addEventListener(rt::EventType::MouseDown, [this](rt::Event&) { gotoAndStop("down"); });
  t->addEventListener(rt::EventType::MouseUp, [this](rt::Event&) { gotoAndStop("over"); });
  t->addEventListener(rt::EventType::Click, [this](rt::Event&) { click(); });
}

void ButtonButton::click() { buttonAction(); }
