// What the page asks of the game on a phone (web/phone.js): the view's density for a screen, where
// a touch lands, and whether the player's hands are on a touch screen.
#include <emscripten.h>

#include <string>

#include <nlohmann/json.hpp>

#include "game/Controller.h"
#include "game/Game.h"
#include "hosts/common/App.h"
#include "game/Main.h"
#include "general/Key.h"
#include "hosts/web/WebHost.h"
#include "panels/GamePanel.h"
#include "platform/display/Density.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "run/DrubbleMain.h"

namespace {

// The page's run, or null before the game is made.
const DrubbleMain* pageRun() {
  host::App* app = host::pageApp();
  return app && app->hasGame() ? &app->game().run() : nullptr;
}

// The path of instance names from the root to the button under a view point, or "".
std::string buttonAt(double x, double y) {
  const rt::Stage* stage = rt::Stage::current();
  if (!stage || !Controller::root) return {};
  const rt::DisplayObject* button = nullptr;
  for (const rt::DisplayObject* o = stage->hitTarget(x, y); o; o = o->parent()) {
    auto* mc = dynamic_cast<const rt::MovieClip*>(o);
    if (!button && mc && mc->buttonMode()) button = o;
  }
  if (!button) return {};
  std::string path;
  for (const rt::DisplayObject* o = button; o && o != Controller::root.get(); o = o->parent())
    path = path.empty() ? o->name() : o->name() + "/" + path;
  return path;
}

}  // namespace

extern "C" {

// The density for the largest picture the screen shows (device pixels), by the one rule.
EMSCRIPTEN_KEEPALIVE int drubble_density_for(int pixelW, int pixelH) {
  return rt::density::choose(pixelW, pixelH, host::WebHost::MAX_DENSITY);
}

EMSCRIPTEN_KEEPALIVE const char* drubble_button_at(double x, double y) {
  static std::string text;
  text = buttonAt(x, y);
  return text.c_str();
}

// 1 when a touch at a view point steers as the arrow keys do: a run in progress in the arrow-key
// method, nothing over it, and no button under the finger.
EMSCRIPTEN_KEEPALIVE int drubble_touch_steers(double x, double y) {
  if (!Controller::root || Controller::root->currentLabel() != "theGame") return 0;
  const DrubbleMain* run = pageRun();
  if (!run || run->controlMethod != DrubbleMain::PLANELOOPYCONTROLS) return 0;
  if (Main::gamePaused || GamePanel::panelOpen) return 0;
  return buttonAt(x, y).empty() ? 1 : 0;
}

// Whether the player's last input was a touch: only the hints' looks follow it.
EMSCRIPTEN_KEEPALIVE void drubble_touch_input(int touch) {
  if (rt::Stage* stage = rt::Stage::current()) stage->setHands(touch ? rt::Stage::Hands::Touch : rt::Stage::Hands::Keys);
}

// What the page's tests look at on a phone: the controls hint's frame, the steering keys held and
// whether the pointer holds the fish up.
EMSCRIPTEN_KEEPALIVE const char* drubble_phone_state() {
  static std::string text;
  nlohmann::json j;
  auto hint = Controller::root ? Controller::root->child<rt::MovieClip>("controlType") : nullptr;
  j["hintFrame"] = hint && hint->stage() ? hint->currentFrame() : 0;
  const DrubbleMain* run = pageRun();
  j["method"] = run && run->controlMethod == DrubbleMain::PLANELOOPYCONTROLS ? "arrows" : "rise";
  j["left"] = Key::isDown(Key::LEFT);
  j["right"] = Key::isDown(Key::RIGHT);
  j["pointerDown"] = run && run->mouseDown;
  const rt::Stage* stage = rt::Stage::current();
  j["touchInput"] = stage && stage->hands() == rt::Stage::Hands::Touch;
  text = j.dump();
  return text.c_str();
}

}  // extern "C"
