/*
 * Drives the sound controller against small clips and constant tones built in code, then checks
 * the result on four levels: the sound actions the clips fired, the frame each clip stands on, the
 * samples the mixer puts out, and the switches handed to the save callback. A call such as
 * playSound moves a clip to its sounding frame, the frame's action reaches the fixture's handler,
 * and the handler notes the name before passing it to the mixer. The fixture rebuilds art, tones
 * and handler for each test, because the base class resets the runtime's statics around it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "sound/SoundController.h"
#include "support/FreshGame.h"

namespace {

using Kind = rt::FrameAction::Kind;

rt::FrameAction act(rt::FrameAction::Kind kind, std::string arg = "", int frame = 0) {
  rt::FrameAction a;
  a.kind = kind;
  a.arg = std::move(arg);
  a.frame = frame;
  return a;
}

// Effects clip: children "coin" and "splash", each silent on frame 1 and sounding on frame 2.
// Music clip: silent and stopped on frame 1, "tune1" from the label on frame 2.
void addSoundArt() {
  auto& lib = rt::Library::instance();
  rt::ClipDef sounds;
  sounds.name = "testSoundsClip";
  sounds.frames.resize(1);
  int id = 0;
  for (const char* name : {"coin", "splash"}) {
    rt::ClipDef effect;
    effect.name = std::string("testEffect_") + name;
    effect.frames.resize(3);
    effect.frames[0].actions.push_back(act(Kind::Stop));
    effect.frames[1].actions.push_back(act(Kind::Sound, name));
    effect.frames[2].actions.push_back(act(Kind::Stop));
    lib.addClip(effect);
    rt::InstanceDef child;
    child.id = ++id;
    child.kind = rt::InstanceKind::Clip;
    child.name = name;
    child.symbol = effect.name;
    sounds.instances.push_back(child);
    rt::Placement p;
    // Instance ids count from 1 but a placement refers to its instance by position in the list, so
    // "coin" has id 1 and position 0, "splash" id 2 and position 1.
    p.instance = id - 1;
    sounds.frames[0].placements.push_back(p);
  }
  lib.addClip(sounds);

  rt::ClipDef music;
  music.name = "testMusicClip";
  music.frames.resize(4);
  music.frames[0].actions.push_back(act(Kind::Stop));
  music.frames[1].actions.push_back(act(Kind::Music, "tune1"));
  // Label frames count from 1, so 2 means frames[1], where the music action was put. That frame
  // has no stop action, which is why the clip still counts as playing once the tune has started.
  music.labels.push_back({"tune1", 2});
  lib.addClip(music);
}

rt::SoundBuffer tone(const std::string& name) {
  rt::SoundBuffer b;
  b.name = name;
  // A constant non-zero level makes a sounding tone show in whichever output frame is looked at,
  // and lets the panning test work out exact sample values.
  b.samples.assign(rt::SoundBuffer::RATE, 0.25f);
  return b;
}

// A switch button that notes each refresh and the switch it showed.
class FakeSwitch : public SoundController::SwitchButton {
 public:
  // Keeps a reference, not a copy, so each update records the switch as it is at that moment. The
  // bool must outlive the button.
  explicit FakeSwitch(const bool& sw) : sw_(sw) {}
  void update() override { looks.push_back(sw_); }
  std::vector<bool> looks;

 private:
  const bool& sw_;
};

class SoundControllerTest : public testgame::FreshGame {
 protected:
  void SetUp() override {
    // Must come first: the reset would wipe clips, tones and handler registered before it. The
    // clips can be created only after addSoundArt has registered their definitions.
    FreshGame::SetUp();
    addSoundArt();
    for (const char* n : {"coin", "splash", "tune1"}) rt::Mixer::instance().addSound(tone(n));
    // As the application wires it: the art's sound actions go to the mixer.
    rt::MovieClip::setSoundHandler([this](const std::string& name, bool music) {
      // Noted before the mixer is asked, so a name is recorded even when no buffer of that name
      // exists.
      started.push_back(name);
      rt::Mixer::instance().play(name, music);
    });
    sounds = rt::Library::instance().createClip("testSoundsClip");
    music = rt::Library::instance().createClip("testMusicClip");
    ASSERT_NE(sounds, nullptr);
    ASSERT_NE(music, nullptr);
    sound().init(sounds, music);
    sound().saveSoundSettings = [this] {
      saved.push_back({sound().soundOn, sound().musicOn});
    };
  }
  void TearDown() override {
    // The handler is static and captures this fixture, so it must not outlive the test.
    rt::MovieClip::setSoundHandler(nullptr);
    FreshGame::TearDown();
  }
  // Whether anything is audible in the next few milliseconds of output.
  static bool audible() {
    // 64 frames of two interleaved channels. Each call also moves the mixer on by those 64 frames.
    float out[2 * 64] = {};
    rt::Mixer::instance().mix(out, 64);
    for (float s : out)
      if (s != 0.0f) return true;
    return false;
  }

  rt::MovieClipPtr sounds, music;
  std::vector<std::string> started;
  std::vector<std::pair<bool, bool>> saved;
};

TEST_F(SoundControllerTest, EffectRestartsFromItsBeginning) {
  sound().playSound("coin");
  sound().playSound("coin");
  sound().playSound("splash");
  EXPECT_EQ(started, (std::vector<std::string>{"coin", "coin", "splash"}));
  EXPECT_EQ(sounds->child<rt::MovieClip>("coin")->currentFrame(), 2);
  EXPECT_TRUE(audible());
}

TEST_F(SoundControllerTest, EffectsThatCannotPlay) {
  struct Case {
    const char* what;
    bool soundOn;
    bool haveClip;
    const char* id;
  };
  const Case cases[] = {
      {"sound switched off", false, true, "coin"},
      {"no effects clip", true, false, "coin"},
      {"empty name", true, true, ""},
      {"no such effect", true, true, "trumpet"},
  };
  for (const auto& c : cases) {
    started.clear();
    // Both settings are written for every case, so nothing carries over from the case before.
    sound().soundOn = c.soundOn;
    sound().soundsClip = c.haveClip ? sounds : nullptr;
    sound().playSound(c.id);
    EXPECT_TRUE(started.empty()) << c.what;
  }
}

TEST_F(SoundControllerTest, TuneAskedForWithMusicOffStartsWhenMusicIsSwitchedOn) {
  sound().musicOn = false;
  sound().playMusic("tune1");
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(sound().currentMusicID, "tune1");
  EXPECT_FALSE(audible());

  sound().toggleMusic();
  EXPECT_TRUE(sound().musicOn);
  EXPECT_EQ(started, std::vector<std::string>{"tune1"});
  EXPECT_EQ(music->currentFrame(), 2);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(sound().currentMusicID, "tune1");
  EXPECT_TRUE(audible());
}

TEST_F(SoundControllerTest, PlayingMusicStopsWhatWasSounding) {
  sound().playSound("coin");
  // Set directly, since toggleMusic would silence the effect as well and hide what playMusic does
  // by itself.
  sound().musicOn = false;
  sound().playMusic("tune1");  // music off: the effect plays on
  EXPECT_TRUE(audible());
  sound().musicOn = true;
  started.clear();
  // The reset drops the buffers too. With only "coin" put back, anything still heard after
  // playMusic could only be the effect.
  rt::Mixer::instance().reset();
  rt::Mixer::instance().addSound(tone("coin"));  // the tune itself is silent from here
  sound().playSound("coin");
  sound().playMusic("tune1");
  EXPECT_EQ(started, (std::vector<std::string>{"coin", "tune1"}));
  EXPECT_FALSE(audible());  // the effect was cut; no buffer named "tune1" any more
}

TEST_F(SoundControllerTest, MusicOffSilencesEffectsTooButKeepsTheTune) {
  sound().playMusic("tune1");
  sound().playSound("splash");
  sound().toggleMusic();
  EXPECT_FALSE(sound().musicOn);
  EXPECT_FALSE(audible());
  EXPECT_EQ(sound().currentMusicID, "tune1");
  // Back on: the tune restarts from its label.
  music->gotoAndStop(4);
  started.clear();
  sound().toggleMusic();
  EXPECT_EQ(started, std::vector<std::string>{"tune1"});
  EXPECT_EQ(music->currentFrame(), 2);
}

TEST_F(SoundControllerTest, EffectsOffLeavesPlayingEffectsAlone) {
  sound().playSound("coin");
  sound().toggleSound();
  EXPECT_FALSE(sound().soundOn);
  EXPECT_TRUE(audible());
  sound().playSound("coin");
  EXPECT_EQ(started.size(), 1u);
}

TEST_F(SoundControllerTest, BackgroundClearsTheTuneAndForegroundStartsItAgain) {
  sound().playMusic("tune1");
  sound().stopMusic();
  EXPECT_TRUE(sound().currentMusicID.empty());
  EXPECT_EQ(music->currentFrame(), 1);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_FALSE(audible());
  // Music toggled off and on while in the background brings back nothing.
  sound().toggleMusic();
  sound().toggleMusic();
  // Still the single start from the top of the test: with no tune name kept, switching music on
  // has nothing to start. The two toggles also leave music on, which the next playMusic needs.
  EXPECT_EQ(started, std::vector<std::string>{"tune1"});
  started.clear();
  sound().playMusic("tune1");  // activation
  EXPECT_EQ(started, std::vector<std::string>{"tune1"});
  EXPECT_EQ(music->currentFrame(), 2);
}

TEST_F(SoundControllerTest, StopWithToggleKeepsTheTuneToComeBackTo) {
  sound().playMusic("tune1");
  sound().stopMusic(true);
  EXPECT_EQ(sound().currentMusicID, "tune1");
  EXPECT_EQ(music->currentFrame(), 1);
  EXPECT_FALSE(audible());
  started.clear();
  sound().toggleMusic();  // off
  sound().toggleMusic();  // on again: the kept tune starts
  EXPECT_EQ(started, std::vector<std::string>{"tune1"});
}

TEST_F(SoundControllerTest, TogglesRefreshBothButtonsAndSaveAtOnce) {
  auto soundButton = std::make_shared<FakeSwitch>(sound().soundOn);
  auto musicButton = std::make_shared<FakeSwitch>(sound().musicOn);
  sound().soundButton = soundButton;
  sound().musicButton = musicButton;
  sound().toggleSound();
  sound().toggleMusic();
  sound().toggleSound();
  // Three toggles give three looks on each button, whichever switch changed. The saved pairs hold
  // the new values, so saving comes after the flip.
  EXPECT_EQ(soundButton->looks, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(musicButton->looks, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(saved, (std::vector<std::pair<bool, bool>>{{false, true}, {false, false}, {true, false}}));
}

TEST_F(SoundControllerTest, ButtonsThatAreGoneAreSkipped) {
  {
    auto gone = std::make_shared<FakeSwitch>(sound().soundOn);
    // The test's own pointer ends with this block, before the refresh below.
    sound().soundButton = gone;
  }
  auto musicButton = std::make_shared<FakeSwitch>(sound().musicOn);
  sound().musicButton = musicButton;
  sound().updateSoundButtons();
  EXPECT_EQ(musicButton->looks, std::vector<bool>{true});
}

// An effect is heard from where it happens in the view; what has no place (the tune, the
// screens' sounds) from the middle, as loud on both sides as a mono mix.
TEST_F(SoundControllerTest, EffectsArePannedByWhereTheyAreInTheView) {
  // The view is 620 units wide, so it spans 5000 to 5620 with its middle at 5310. 5465 lies
  // halfway from the middle to the right edge, so the left side loses half of PAN_DEPTH while the
  // right stays full.
  sound().viewLeft = 5000;
  struct Case {
    const char* where;
    double worldX;  // the coin's; no value: started without a place
    bool placed;
    float left, right;  // gains of the two sides
  };
  const float far = 1 - rt::Mixer::PAN_DEPTH;
  const Case cases[] = {
      {"the left edge", 5000, true, 1, far},
      {"beyond the left edge", 4000, true, 1, far},
      {"the right edge", 5620, true, far, 1},
      {"beyond the right edge", 9000, true, far, 1},
      {"the middle", 5310, true, 1, 1},
      {"a quarter from the right", 5465, true, 1 - rt::Mixer::PAN_DEPTH / 2, 1},
      {"nowhere", 0, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    rt::Mixer::instance().stopAll();
    float drain[2 * 64];
    // Takes up whatever the mixer still gives out after stopAll, so the next block holds this
    // case's sound alone.
    rt::Mixer::instance().mix(drain, 64);
    sounds->child<rt::MovieClip>("coin")->gotoAndStop(1);
    if (c.placed) sound().playSoundAt("coin", c.worldX);
    else sound().playSound("coin");
    float out[2 * 64] = {};
    rt::Mixer::instance().mix(out, 64);
    const float level = 0.25f * 0.8f;  // the tone at the master volume
    // Frame 10 has its left sample at index 20 and its right at 21. In the middle both are 0.25 *
    // 0.8 = 0.2.
    EXPECT_FLOAT_EQ(out[2 * 10], level * c.left);
    EXPECT_FLOAT_EQ(out[2 * 10 + 1], level * c.right);
  }
}

TEST_F(SoundControllerTest, APlaceHeldForAnEffectIsUsedOnceAndTheTuneStaysInTheMiddle) {
  sound().viewLeft = 0;
  sound().playSoundAt("coin", 0);
  float out[2 * 64] = {};
  rt::Mixer::instance().mix(out, 64);
  ASSERT_GT(out[0], out[1]);
  rt::Mixer::instance().stopAll();
  rt::Mixer::instance().mix(out, 64);
  sound().playMusic("tune1");
  sounds->child<rt::MovieClip>("coin")->gotoAndStop(1);
  sound().playSound("coin");
  // Cleared so that samples of the earlier, panned effect cannot be taken for new output.
  std::fill(out, out + 128, 0.0f);
  rt::Mixer::instance().mix(out, 64);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(out[2 * i], out[2 * i + 1]) << i;
  // Silence would also be equal on both sides, so the last frame must carry sound.
  EXPECT_NE(out[2 * 63], 0.0f);
}

}  // namespace
