#pragma once
#include <functional>
#include <string>

#include "general/GameParts.h"
#include "platform/display/MovieClip.h"

class Main;

// The in-game panel over the running game: pages "paused", "help" and "missions" in its child
// panelContent, an opening and a closing animation, and an action once it has closed.
class GamePanel : public rt::MovieClip {
 public:
  static constexpr int CLOSED_FRAME = 1;
  static constexpr int OPEN_REST_FRAME = 10;
  static constexpr int AFTER_CLOSE_FRAME = 19;

  explicit GamePanel(GameParts& parts) : parts_(parts) {}

  void constructed() override;

  void openPanel(const std::string& page, std::function<void()> action = {});
  void closePanel(std::function<void()> action = {});
  // Shows the page with a new after-close action; a panel on its way out opens again.
  void showPage(const std::string& page, std::function<void()> action);
  // Playing the closing animation (from "close" until it rests on frame 1 again).
  bool closing() const;
  void executeAfterCloseFunction();
  // The page child (frame 1 empty; labels "paused", "help", "missions").
  rt::MovieClipPtr panelContent() const;
  // Runs once, the next time the panel comes to rest open or closed (what a press that came while
  // it moved waits for).
  void whenRested(std::function<void()> action) { whenRested_ = std::move(action); }

 private:
  // The game's run, whose flags say whether a panel is open (null before the boot made it).
  Main* game() const;

  GameParts& parts_;
  std::function<void()> afterCloseFunction_;
  std::function<void()> whenRested_;
  void rested();
};
