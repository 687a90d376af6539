#pragma once
#include <functional>
#include <memory>
#include <string>

#include "general/GameParts.h"

namespace rt {
class MovieClip;
}

// Plays the effects and the tune by name and holds the two player switches: one per game
// (GameParts::sound).
class SoundController {
 public:
  // What a switch button offers the controller: a refresh of its on/off look.
  class SwitchButton {
   public:
    virtual ~SwitchButton() = default;
    virtual void update() = 0;
  };

  // Reaches the game's outward events (what stops and starts, for a host's log).
  explicit SoundController(GameParts& parts) : parts_(parts) {}
  SoundController(const SoundController&) = delete;
  SoundController& operator=(const SoundController&) = delete;

  std::shared_ptr<rt::MovieClip> soundsClip;  // one child per effect
  std::shared_ptr<rt::MovieClip> musicClip;   // a label per tune
  std::string currentMusicID;  // the tune that should be playing; empty: none
  std::weak_ptr<SwitchButton> soundButton;
  std::weak_ptr<SwitchButton> musicButton;
  bool soundOn = true;
  bool musicOn = true;
  // Writes both switches into the persistent record and saves it; set by the application controller.
  std::function<void()> saveSoundSettings;

  void init(std::shared_ptr<rt::MovieClip> soundsClip, std::shared_ptr<rt::MovieClip> musicClip);
  // Restarts the effect from its beginning, also when it is playing; heard from the middle.
  void playSound(const std::string& soundID);
  // The same, heard from where the world point stands in the view (the run's camera: viewLeft).
  void playSoundAt(const std::string& soundID, double worldX);
  // The world x at the view's left edge during a run (the run moves it with its camera).
  double viewLeft = 0;
  // -1 at the view's left edge, 0 in its middle, 1 at its right edge, held there beyond them.
  float panAt(double worldX) const;
  // Remembers the tune even while music is off, so switching music on starts it.
  void playMusic(const std::string& musicID);
  // Silences everything; toggle keeps the tune to come back to.
  void stopMusic(bool toggle = false);
  void toggleSound();
  void toggleMusic();
  void updateSoundButtons();
 private:
  // Every sound stops at once (the events log records it).
  void stopAllSound();

  GameParts& parts_;
};
