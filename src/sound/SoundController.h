#pragma once
#include <functional>
#include <memory>
#include <string>

namespace rt {
class MovieClip;
}

// Plays the effects and the tune by name and holds the two player switches.
class SoundController {
 public:
  // What a switch button offers the controller: a refresh of its on/off look.
  class SwitchButton {
   public:
    virtual ~SwitchButton() = default;
    virtual void update() = 0;
  };

  static std::shared_ptr<rt::MovieClip> soundsClip;  // one child per effect
  static std::shared_ptr<rt::MovieClip> musicClip;   // a label per tune
  static std::string currentMusicID;  // the tune that should be playing; empty: none
  static std::weak_ptr<SwitchButton> soundButton;
  static std::weak_ptr<SwitchButton> musicButton;
  static bool soundOn;
  static bool musicOn;
  // Writes both switches into the persistent record and saves it; set by the application controller.
  static std::function<void()> saveSoundSettings;

  static void init(std::shared_ptr<rt::MovieClip> soundsClip, std::shared_ptr<rt::MovieClip> musicClip);
  // Restarts the effect from its beginning, also when it is playing; heard from the middle.
  static void playSound(const std::string& soundID);
  // The same, heard from where the world point stands in the view (the run's camera: viewLeft).
  static void playSoundAt(const std::string& soundID, double worldX);
  // The world x at the view's left edge during a run (the run moves it with its camera).
  static double viewLeft;
  // -1 at the view's left edge, 0 in its middle, 1 at its right edge, held there beyond them.
  static float panAt(double worldX);
  // Remembers the tune even while music is off, so switching music on starts it.
  static void playMusic(const std::string& musicID);
  // Silences everything; toggle keeps the tune to come back to.
  static void stopMusic(bool toggle = false);
  static void toggleSound();
  static void toggleMusic();
  static void updateSoundButtons();

  // Back to the process-start state.
  static void reset();
};
