/*
 * Starts effects and tunes by sending art clips to frames, and silences them through the mixer.
 * The two switches decide what may start, while currentMusicID is kept even with music off, so
 * that tune can begin later. Until init supplies the clips nothing is heard, though a tune is
 * still remembered.
 */
#include "sound/SoundController.h"

#include "game/Outward.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Stage.h"

#include "platform/audio/Mixer.h"
#include "platform/display/MovieClip.h"

void SoundController::init(std::shared_ptr<rt::MovieClip> sounds, std::shared_ptr<rt::MovieClip> music) {
  soundsClip = std::move(sounds);
  musicClip = std::move(music);
}

void SoundController::playSound(const std::string& soundID) {
  if (!soundOn || !soundsClip || soundID.empty()) return;
  // Frame 2 of the effect's clip starts its sound.
  if (auto effect = soundsClip->child<rt::MovieClip>(soundID)) effect->gotoAndPlay(2);
}

float SoundController::panAt(double worldX) const {
  const double p = 2 * (worldX - viewLeft) / rt::Stage::WIDTH - 1;  // the view is the whole stage
  // clamp would let a NaN through, so it becomes the centre. A point a quarter of the way across
  // gives 2 * 0.25 - 1 = -0.5.
  return float(std::isnan(p) ? 0.0 : std::clamp(p, -1.0, 1.0));
}

void SoundController::playSoundAt(const std::string& soundID, double worldX) {
  // Repeats playSound's checks before the pan is set, so a sound refused there leaves no pan
  // behind.
  if (!soundOn || !soundsClip || soundID.empty()) return;
  rt::Mixer::instance().setNextPan(soundID, panAt(worldX));
  playSound(soundID);
}

void SoundController::stopAllSound() {
  rt::Mixer::instance().stopAll();
  parts_.outward->emit("stopsound", true);
}

void SoundController::playMusic(const std::string& musicID) {
  if (musicOn && musicClip && !musicID.empty()) {
    stopAllSound();
    musicClip->gotoAndPlay(musicID);
  }
  currentMusicID = musicID;
}

void SoundController::stopMusic(bool toggle) {
  stopAllSound();
  if (!toggle) currentMusicID.clear();
  if (musicClip) musicClip->gotoAndStop(1);
}

void SoundController::toggleSound() {
  soundOn = !soundOn;
  updateSoundButtons();
  if (saveSoundSettings) saveSoundSettings();
}

void SoundController::toggleMusic() {
  musicOn = !musicOn;
  if (!musicOn) {
    stopAllSound();
  } else if (!currentMusicID.empty()) {
    // playMusic takes a reference, so a copy must hold the name while the member is cleared.
    std::string tune = currentMusicID;
    currentMusicID.clear();
    playMusic(tune);
  }
  updateSoundButtons();
  if (saveSoundSettings) saveSoundSettings();
}

void SoundController::updateSoundButtons() {
  if (auto b = soundButton.lock()) b->update();
  if (auto b = musicButton.lock()) b->update();
}
