#pragma once
#include "buttons/SimpleButton.h"
#include "general/GameParts.h"
#include "sound/SoundController.h"

struct GameParts;

// A ButtonButton whose action is chosen by its instance name, so many buttons share one class.
class GenericButton : public ButtonButton {
 public:
  using ButtonButton::ButtonButton;
  void init() override;
  void buttonAction() override;
};

class SwitchControlsButton : public ButtonButton {
 public:
  using ButtonButton::ButtonButton;
  void buttonAction() override;
};

// Starts a new run; the space key does the same while the button is on the stage.
class PlayButton : public SimpleButton {
 public:
  using SimpleButton::SimpleButton;
  void init() override;
  void buttonAction() override;
};

// Starts a run on today's sea (the host's calendar, UTC): the same sea for everyone today.
class TodaysSeaButton : public SimpleButton {
 public:
  using SimpleButton::SimpleButton;
  void buttonAction() override;
};

class PauseButton : public SimpleButton {
 public:
  using SimpleButton::SimpleButton;
  void buttonAction() override;
};

class ClosePanelButton : public SimpleButton {
 public:
  using SimpleButton::SimpleButton;
  void buttonAction() override;
};

class MenuButtonInGame : public SimpleButton {
 public:
  using SimpleButton::SimpleButton;
  void buttonAction() override;
};

class HelpButtonInGame : public SimpleButton {
 public:
  using SimpleButton::SimpleButton;
  void buttonAction() override;
};

class MenuButton : public SimpleButton {
 public:
  using SimpleButton::SimpleButton;
  void buttonAction() override;
};

class ToShopButton : public SimpleButton {
 public:
  using SimpleButton::SimpleButton;
  void buttonAction() override;
};

// The switches: the child `onOffDisplay` (the off mark) shows exactly when the switch is off.
class SoundButton : public SimpleButton, public SoundController::SwitchButton {
 public:
  using SimpleButton::SimpleButton;
  void init() override;
  void buttonAction() override;
  void update() override;
};

class MusicButton : public SimpleButton, public SoundController::SwitchButton {
 public:
  using SimpleButton::SimpleButton;
  void init() override;
  void buttonAction() override;
  void update() override;
};

// The menu's badge: on its second frame it writes the count text into missionsButton.missions.
class MissionCountBadge : public rt::MovieClip {
 public:
  explicit MissionCountBadge(GameParts& parts) : parts_(parts) {}
  void constructed() override;

 private:
  GameParts& parts_;
};

namespace game::buttons {
// The buttons' classes, those that reach the game made with its parts.
void registerClasses(GameParts& parts);
}
