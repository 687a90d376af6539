#pragma once

namespace rt {
class Random;
class Stage;
}  // namespace rt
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
class Outward;
class Main;
class RootClip;
class Key;
class FocusRing;
class HouseAds;

// One game's parts, as each part and each of the game's clips reaches the others. The game object
// (game/Game.h) owns every part and hands this to each by reference: two games have two of these
// and share nothing. A part is named here by a pointer so that a lower layer can hold the whole
// set without including the layers above it; the game object fills every pointer before any part
// runs, and none changes while the game lives.
struct GameParts {
  rt::Stage* stage = nullptr;
  SoundController* sound = nullptr;          // the effects, the tune and the two switches
  PlibStats* stats = nullptr;                // lifetime numbers, best and last run, missions
  MissionPopManager* missionPops = nullptr;  // the mission pop-ups waiting to be shown
  PlibShop* shop = nullptr;                  // what is owned and worn, and the balance
  // What the game does outwardly (screens, sounds, links, saves, missions), for a host's log.
  Outward* outward = nullptr;
  // The game's handles (root clip, run, transition), its record and the moves between screens.
  Controller* controller = nullptr;
  // The run as the game class: the pause flag, the in-game panel and whether it is open. Set
  // when the boot makes the run.
  Main* main = nullptr;
  // The root clip's code: the screens' entries, Back, the rating prompt.
  RootClip* rootClip = nullptr;
  // The keys held on the game's stage.
  Key* key = nullptr;
  // The highlight that moves between buttons without a pointer.
  FocusRing* focusRing = nullptr;
  // The results screen's cross-promotion: the list and pictures fetched once per game.
  HouseAds* houseAds = nullptr;
  // The game's one random source: every draw of play and scene comes from it.
  rt::Random* random = nullptr;
  // The particle art turned into bitmaps (at the menu), for the run's effects.
  ClipPreRenderer* preRenderer = nullptr;
  // The scene's art images, drawn at boot for every run's renderer.
  SceneArt* sceneArt = nullptr;
  // The run's pools, filled by its first run and drawn from by every later one: the items sections
  // let go of, and the clips shown over and over.
  ItemPools* itemPools = nullptr;
  ClipPool* clipPool = nullptr;
  // The run: its counters, switches, scene and sections, kept for the game's life.
  DrubbleMain* run = nullptr;
};
