/*
 * Drives a virtual SDL game controller and checks the inputs that reach the game from it. The
 * first three tests read those inputs back with take(), which returns what has been sent since the
 * previous take(), so a call with its result dropped clears the list before the next check. The
 * last test sets onSend instead, which passes each input to a whole game in the harness, and then
 * looks at the game's own state: its screen, key states, run and controls indicator. Every test
 * has to plug the pad in before it moves a control.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/Controller.h"
#include "game/Main.h"
#include "general/Key.h"
#include "general/Transitioner.h"
#include "hosts/sdl/Gamepads.h"
#include "hosts/sdl/VirtualPad.h"
#include "panels/GamePanel.h"
#include "platform/display/MovieClip.h"
#include "run/DrubbleMain.h"
#include "run/YourPlib.h"
#include "support/GameHarness.h"

namespace {

using namespace padtest;

// The number sent with Kind::Gamepad follows the connection: 1 once the pad is in, 0 after it
// goes. Comparing whole lists also proves that nothing else is sent along with it.
TEST_F(VirtualPad, PluggingInAndOutTellsTheGame) {
  plug();
  EXPECT_EQ(pads.connected(), 1);
  EXPECT_EQ(take(), (std::vector<Sent>{{Kind::Gamepad, 1}}));
  unplug();
  EXPECT_EQ(pads.connected(), 0);
  EXPECT_EQ(take(), (std::vector<Sent>{{Kind::Gamepad, 0}}));
}

// Each step moves one control; the keys the game gets from it follow.
struct Step {
  // Says which SDL enum control belongs to, as button and axis numbers overlap.
  enum { Button, Axis } what;
  int control;
  // For a button, 0 is up and anything else is down; for an axis it is the raw position, -32768 to
  // 32767.
  int value;
  // In the order sent; an empty list means the step must send nothing.
  std::vector<Sent> expect;
};

// The steps are one continuous session, each starting from the controls as the earlier ones left
// them. A step added in the middle must let go of what it presses, or the later expectations
// shift.
TEST_F(VirtualPad, ButtonsSticksAndTriggersAreTheGamesKeys) {
  using B = SDL_GameControllerButton;
  const Sent spaceDown{Kind::KeyDown, K::SPACE}, spaceUp{Kind::KeyUp, K::SPACE};
  const Sent backDown{Kind::KeyDown, K::BACK}, backUp{Kind::KeyUp, K::BACK};
  const Sent padADown{Kind::KeyDown, K::PAD_A}, padAUp{Kind::KeyUp, K::PAD_A};
  // A key held by two controls goes down with the first and up with the last: B sends Back down,
  // the Back button adds nothing, letting go of B sends nothing, and only letting go of the Back
  // button sends Back up. For the stick, -13000 keeps a held Left but does not start one, while
  // 20000 does press and 9000 lets go. The trigger is let go at -32768, not at 0 as a stick is.
  const Step steps[] = {
      // A is the pad's own key (the run takes it as Space); the right trigger is Space itself.
      {Step::Button, SDL_CONTROLLER_BUTTON_A, 1, {padADown}},
      {Step::Button, SDL_CONTROLLER_BUTTON_A, 0, {padAUp}},
      {Step::Axis, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, {spaceDown}},
      {Step::Button, SDL_CONTROLLER_BUTTON_A, 1, {padADown}},
      {Step::Axis, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768, {spaceUp}},
      {Step::Button, SDL_CONTROLLER_BUTTON_A, 0, {padAUp}},
      {Step::Button, SDL_CONTROLLER_BUTTON_B, 1, {backDown}},
      {Step::Button, SDL_CONTROLLER_BUTTON_BACK, 1, {}},
      {Step::Button, SDL_CONTROLLER_BUTTON_B, 0, {}},
      {Step::Button, SDL_CONTROLLER_BUTTON_BACK, 0, {backUp}},
      {Step::Button, SDL_CONTROLLER_BUTTON_START, 1, {{Kind::KeyDown, K::PAUSE}}},
      {Step::Button, SDL_CONTROLLER_BUTTON_START, 0, {{Kind::KeyUp, K::PAUSE}}},
      {Step::Button, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1, {{Kind::KeyDown, K::LEFT}}},
      {Step::Button, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, {{Kind::KeyUp, K::LEFT}}},
      {Step::Button, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1, {{Kind::KeyDown, K::RIGHT}}},
      {Step::Button, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, {{Kind::KeyUp, K::RIGHT}}},
      {Step::Button, SDL_CONTROLLER_BUTTON_DPAD_UP, 1, {{Kind::KeyDown, K::UP}}},
      {Step::Button, SDL_CONTROLLER_BUTTON_DPAD_UP, 0, {{Kind::KeyUp, K::UP}}},
      {Step::Button, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1, {{Kind::KeyDown, K::DOWN}}},
      {Step::Button, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, {{Kind::KeyUp, K::DOWN}}},
      // The stick presses past PRESS and lets go inside RELEASE; in between nothing changes.
      {Step::Axis, SDL_CONTROLLER_AXIS_LEFTX, -32768, {{Kind::KeyDown, K::LEFT}}},
      {Step::Axis, SDL_CONTROLLER_AXIS_LEFTX, -13000, {}},
      {Step::Axis, SDL_CONTROLLER_AXIS_LEFTX, -5000, {{Kind::KeyUp, K::LEFT}}},
      {Step::Axis, SDL_CONTROLLER_AXIS_LEFTX, -13000, {}},
      {Step::Axis, SDL_CONTROLLER_AXIS_LEFTX, 20000, {{Kind::KeyDown, K::RIGHT}}},
      {Step::Axis, SDL_CONTROLLER_AXIS_LEFTX, 0, {{Kind::KeyUp, K::RIGHT}}},
      // Up and down the same way (SDL's y grows downwards).
      {Step::Axis, SDL_CONTROLLER_AXIS_LEFTY, -32768, {{Kind::KeyDown, K::UP}}},
      {Step::Axis, SDL_CONTROLLER_AXIS_LEFTY, -13000, {}},
      {Step::Axis, SDL_CONTROLLER_AXIS_LEFTY, 0, {{Kind::KeyUp, K::UP}}},
      {Step::Axis, SDL_CONTROLLER_AXIS_LEFTY, 32767, {{Kind::KeyDown, K::DOWN}}},
      {Step::Axis, SDL_CONTROLLER_AXIS_LEFTY, 9000, {{Kind::KeyUp, K::DOWN}}},
      // The d-pad and the stick together make one Left.
      {Step::Button, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1, {{Kind::KeyDown, K::LEFT}}},
      {Step::Axis, SDL_CONTROLLER_AXIS_LEFTX, -32768, {}},
      {Step::Button, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, {}},
      {Step::Axis, SDL_CONTROLLER_AXIS_LEFTX, 0, {{Kind::KeyUp, K::LEFT}}},
      // Controls the game does not use.
      {Step::Button, SDL_CONTROLLER_BUTTON_X, 1, {}},
      {Step::Button, SDL_CONTROLLER_BUTTON_Y, 1, {}},
      {Step::Button, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1, {}},
      {Step::Axis, SDL_CONTROLLER_AXIS_RIGHTX, -32768, {}},
      {Step::Axis, SDL_CONTROLLER_AXIS_RIGHTY, 32767, {}},
      {Step::Axis, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {}},
  };
  plug();
  // Drops the message about plugging in, which would otherwise count against step 0.
  take();
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    if (s.what == Step::Button) button(B(s.control), s.value != 0);
    else axis(SDL_GameControllerAxis(s.control), int16_t(s.value));
    const auto got = take();
    EXPECT_EQ(got, s.expect) << "step " << i << ": got " << describe(got);
  }
}

// The key releases must come before the Gamepad message. Without them the game would go on seeing
// A and Right held, since no later event from the pad could end them.
TEST_F(VirtualPad, UnpluggingReleasesWhatItHeld) {
  plug();
  button(SDL_CONTROLLER_BUTTON_A, true);
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  // Clears the plug and the two key presses, so that only what unplugging sends is compared.
  take();
  unplug();
  const auto got = take();
  EXPECT_EQ(got, (std::vector<Sent>{{Kind::KeyUp, K::PAD_A}, {Kind::KeyUp, K::RIGHT}, {Kind::Gamepad, 0}}))
      << describe(got);
}

TEST_F(VirtualPad, PlaysARun) {
  testgame::GameHarness g;
  ASSERT_TRUE(g.started()) << g.startError();
  ASSERT_TRUE(g.tickUntilScreen("menu"));
  g.ticks(2);
  // Each input is stamped for the next tick, so its effect can be checked only after at least one
  // more g.ticks(1). This is set before plug() so that the game hears of the pad too.
  onSend = [&](Kind k, uint32_t code) { g.app().deliverInput({g.app().tickNumber() + 1, k, code, 0, 0}); };
  // The huge start value lets the first real reading replace it.
  double lowestWy = 1e9, startWy = 0;
  bool seenRun = false, leftWater = false;
  g.game().setAfterUpdate([&](const DrubbleMain& m) {
    if (!m.thePlib) return;
    // Read before seenRun is set, so it keeps the height of the first update that has a thePlib.
    if (!seenRun) startWy = m.thePlib->wy;
    seenRun = true;
    lowestWy = std::min(lowestWy, m.thePlib->wy);
    if (!m.thePlib->underWater) leftWater = true;
  });

  plug();
  g.ticks(1);
  EXPECT_TRUE(g.stage().gamepad());

  // A on the menu presses Play, as Space does, while no highlight shows.
  button(SDL_CONTROLLER_BUTTON_A, true);
  // The tick in between puts the press and the release into different ticks.
  g.ticks(1);
  button(SDL_CONTROLLER_BUTTON_A, false);
  ASSERT_TRUE(g.tickUntilScreen("theGame"));
  g.tickUntil([&] { return g.transitionResting(); });
  // The controls indicator names the pad's button.
  auto indicator = g.controller().root->child<rt::MovieClip>("controlType");
  // The frame checks below follow this pointer, so a missing child has to end the test here.
  ASSERT_TRUE(indicator);
  EXPECT_EQ(g.run().controlMethod, DrubbleMain::JEPACKCONTROLS);
  EXPECT_EQ(indicator->currentFrame(), 4);

  // Holding the trigger lifts the fish out of the water.
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  g.tickUntil([&] { return leftWater; }, 150);
  EXPECT_TRUE(g.parts().key->isDown(Key::SPACE));
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  g.ticks(1);
  EXPECT_FALSE(g.parts().key->isDown(Key::SPACE));
  EXPECT_TRUE(seenRun);
  EXPECT_TRUE(leftWater);
  // wy shrinks as the fish rises: from a start of 500, say, it must have got below 400.
  EXPECT_LT(lowestWy, startWy - 100);

  // Start pauses the run.
  button(SDL_CONTROLLER_BUTTON_START, true);
  g.ticks(1);
  button(SDL_CONTROLLER_BUTTON_START, false);
  g.ticks(12);
  EXPECT_TRUE(g.run().gamePaused);
  EXPECT_TRUE(g.run().panelOpen);

  // Without the pad the indicator shows the keys again.
  unplug();
  g.ticks(1);
  EXPECT_FALSE(g.stage().gamepad());
  EXPECT_EQ(indicator->currentFrame(), 2);
  // The callback refers to locals declared after g, which are destroyed before g is, so it is
  // taken off while they still exist.
  g.game().setAfterUpdate(nullptr);
}

}  // namespace
