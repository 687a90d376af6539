#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/GameBoot.h"
#include "facts/Outward.h"
#include "general/GameParts.h"
#include "platform/services/Random.h"
#include "run/DrubbleMain.h"
#include "run/RunContext.h"

namespace rt {
class DisplayObject;
class MovieClip;
class Stage;
}
class ClipPool;
class ClipPreRenderer;
class DrubbleMain;
class ItemPools;
class MissionPopManager;
class PlibShop;
class PlibStats;
class SceneArt;
class SoundController;

class Controller;
class Key;
class FocusRing;
class HouseAds;
class RootClip;

namespace game {

// The one game object: owns every part of one game (its progress, its run, its screens, its
// sounds, its random source) and hands them to each other through GameParts. A new game is a new
// object; two can live in one process side by side.
class Game {
 public:
  explicit Game(rt::Stage& stage);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Links the art's classes to the game's code (made with this game's parts), makes the root clip
  // on the stage and its code; its first frame boots the game. Both null when the art has no root
  // clip.
  Booted boot();

  GameParts& parts() { return parts_; }
  // What the game does outwardly; a host sets its sink for its log.
  Outward& outward() { return outward_; }
  rt::Stage& stage() { return *parts_.stage; }
  rt::Random& random() { return random_; }
  DrubbleMain& run() { return run_; }
  // Called at the end of every update of the run (a trace); an empty function removes it.
  void setAfterUpdate(std::function<void(const DrubbleMain&)> listener);

  // What a host asks of the game.
  // The root clip (null before the boot) and the label of the screen it shows ("" before it).
  const std::shared_ptr<rt::MovieClip>& root() const;
  std::string screen() const;
  // The screen a transition is heading for while it covers the view (its mid-point shows it),
  // else "".
  std::string screenComing() const;
  // No transition plays: the view is uncovered and takes presses.
  bool transitionResting() const;
  // The run waits on the paused page; a panel is open, opening or closing over it.
  bool paused() const;
  bool panelOpen() const;
  // While a panel is open: its page's label and its frame (GamePanel::OPEN_REST_FRAME once it has
  // opened); "" and 0 otherwise.
  std::string panelPage() const;
  int panelFrame() const;
  // The button the focus highlight is on, or null.
  std::shared_ptr<rt::DisplayObject> focused() const;
  // Whether the key is held, as the game's key tracker has it.
  bool keyDown(uint32_t code) const;
  // The player's switches, and the tune that should be playing ("" for none).
  bool soundOn() const;
  bool musicOn() const;
  std::string currentMusic() const;
  // The run steers by the arrow keys (else by holding to rise); the pointer holds the fish up.
  bool arrowControls() const;
  bool pointerHeld() const;
  // The controls hint's frame while it is on the stage, else 0.
  int controlsHintFrame() const;
  // The object at a path of instance names from the root ("gameEndScreen/playAgain"), or null.
  std::shared_ptr<rt::DisplayObject> find(const std::string& path) const;
  // Where the game's own content came from (for the portal links): a page's address.
  void setContentAddress(const std::string& address);
  // The game is being left: the record is saved if it changed since its last save. True when it saved.
  bool saveIfChanged();

  // A switch of the view's density: the clips whose images the game makes again (for the art's
  // pages to be decoded ahead); false while it cannot switch yet (images still being made at boot).
  bool clipsForDensitySwitch(std::vector<std::string>& clips) const;
  // Pieces of work, each run between ticks while the library and the stage are at the new density
  // for a moment, that make every image the game made at the old one (the scene's pictures and
  // layers, the particle frames) again at the new one, aside; a piece may add pieces.
  void imagesAheadOfDensity(std::deque<std::function<void()>>& jobs);
  // With the library and the stage at the new density for good: the images made aside put in
  // place (in place, so whatever shows them shows the new ones), the news photo and the house ads'
  // pictures scaled to it. The old images go into `old`, for whoever lets them go.
  void takeImagesAtDensity(std::vector<std::shared_ptr<void>>& old);

 private:
  GameParts parts_;
  // The parts, made in the order they rely on each other (and gone in the reverse).
  Outward outward_;
  std::unique_ptr<SoundController> sound_;
  std::unique_ptr<PlibStats> stats_;
  std::unique_ptr<MissionPopManager> missionPops_;
  std::unique_ptr<PlibShop> shop_;
  std::unique_ptr<Key> key_;
  std::unique_ptr<HouseAds> houseAds_;
  std::unique_ptr<Controller> controller_;
  std::unique_ptr<FocusRing> focusRing_;
  std::unique_ptr<RootClip> rootClip_;
  rt::Random random_;
  std::unique_ptr<ClipPreRenderer> preRenderer_;
  std::unique_ptr<SceneArt> sceneArt_;
  // Before the run: its sections hand their items and clips back to these as they go.
  std::unique_ptr<ItemPools> itemPools_;
  std::unique_ptr<ClipPool> clipPool_;
  // The run, kept for the game's life, and what its hero, sections and factory are handed. Held in
  // place, last: the run goes first, and a game made again in the same place (a test's fresh
  // launch) keeps the addresses whoever was handed them holds.
  RunContext runContext_{parts_, run_};
  DrubbleMain run_{parts_, runContext_};
};

}  // namespace game
