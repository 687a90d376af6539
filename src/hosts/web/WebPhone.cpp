// What the page asks of the game on a phone (web/phone.js): the view's density for a screen, where
// a touch lands, and whether the player's hands are on a touch screen.
#include <emscripten.h>

#include <string>

#include <nlohmann/json.hpp>

#include "game/Game.h"
#include "hosts/common/App.h"
#include "hosts/web/WebHost.h"
#include "platform/Keys.h"
#include "platform/display/Density.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"

namespace {

// The page's game, or null before it is made.
const game::Game* pageGame() {
  host::App* app = host::pageApp();
  return app ? app->gameIfMade() : nullptr;
}

// The path of instance names from the root to the button under a view point, or "".
std::string buttonAt(double x, double y) {
  const rt::Stage* stage = rt::Stage::current();
  const game::Game* g = pageGame();
  const rt::DisplayObject* root = g ? g->root().get() : nullptr;
  if (!stage || !root) return {};
  const rt::DisplayObject* button = nullptr;
  for (const rt::DisplayObject* o = stage->hitTarget(x, y); o; o = o->parent()) {
    auto* mc = dynamic_cast<const rt::MovieClip*>(o);
    if (!button && mc && mc->buttonMode()) button = o;
  }
  if (!button) return {};
  std::string path;
  for (const rt::DisplayObject* o = button; o && o != root; o = o->parent())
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
  const game::Game* g = pageGame();
  if (!g || g->screen() != "theGame") return 0;
  if (!g->arrowControls()) return 0;
  if (g->paused() || g->panelOpen()) return 0;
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
  const game::Game* g = pageGame();
  j["hintFrame"] = g ? g->controlsHintFrame() : 0;
  j["method"] = !g || !g->arrowControls() ? "rise" : "arrows";
  j["left"] = g && g->keyDown(rt::KeyCode::LEFT);
  j["right"] = g && g->keyDown(rt::KeyCode::RIGHT);
  j["pointerDown"] = g && g->pointerHeld();
  const rt::Stage* stage = rt::Stage::current();
  j["touchInput"] = stage && stage->hands() == rt::Stage::Hands::Touch;
  text = j.dump();
  return text.c_str();
}

}  // extern "C"
