#pragma once
#include "buttons/SimpleButton.h"
#include "general/GameParts.h"
#include "sound/SoundController.h"

struct GameParts;

// A ButtonButton whose action is chosen by its instance name, so many buttons share one class.
class GenericButton : public ButtonButton {
 public:
  explicit GenericButton(GameParts& parts) : parts_(parts) {}
  void init() override;
  void buttonAction() override;

 private:
  GameParts& parts_;
};

class SwitchControlsButton : public ButtonButton {
 public:
  explicit SwitchControlsButton(GameParts& parts) : parts_(parts) {}
  void buttonAction() override;

 private:
  GameParts& parts_;
};

// Starts a new run; the space key does the same while the button is on the stage.
class PlayButton : public SimpleButton {
 public:
  explicit PlayButton(GameParts& parts) : parts_(parts) {}
  void init() override;
  void buttonAction() override;

 private:
  GameParts& parts_;
};

// Starts a run on today's sea (the host's calendar, UTC): the same sea for everyone today.
class TodaysSeaButton : public SimpleButton {
 public:
  explicit TodaysSeaButton(GameParts& parts) : parts_(parts) {}
  void buttonAction() override;

 private:
  GameParts& parts_;
};

class PauseButton : public SimpleButton {
 public:
  void buttonAction() override;
};

class ClosePanelButton : public SimpleButton {
 public:
  void buttonAction() override;
};

class MenuButtonInGame : public SimpleButton {
 public:
  void buttonAction() override;
};

class HelpButtonInGame : public SimpleButton {
 public:
  void buttonAction() override;
};

class MenuButton : public SimpleButton {
 public:
  void buttonAction() override;
};

class ToShopButton : public SimpleButton {
 public:
  void buttonAction() override;
};

// The switches: the child `onOffDisplay` (the off mark) shows exactly when the switch is off.
class SoundButton : public SimpleButton, public SoundController::SwitchButton {
 public:
  explicit SoundButton(GameParts& parts) : parts_(parts) {}
  void init() override;
  void buttonAction() override;
  void update() override;

 private:
  GameParts& parts_;
};

class MusicButton : public SimpleButton, public SoundController::SwitchButton {
 public:
  explicit MusicButton(GameParts& parts) : parts_(parts) {}
  void init() override;
  void buttonAction() override;
  void update() override;

 private:
  GameParts& parts_;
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
