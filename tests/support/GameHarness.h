#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hosts/common/App.h"
#include "game/Game.h"
#include "hosts/headless/HeadlessHost.h"
#include "progress/MissionPopManager.h"
#include "progress/PlibShop.h"
#include "progress/PlibStats.h"
#include "run/DrubbleMain.h"
#include "sound/SoundController.h"
#include "support/TestPaths.h"

class Controller;
class DrubbleMain;

namespace testgame {

// The whole game in this process on the headless host, with its own save folder.
class GameHarness {
 public:
  // beforeBoot: work on the game once it is made, before it boots.
  explicit GameHarness(host::Options extra = {}, std::string saveDir = {},
                       std::function<void(game::Game&)> beforeBoot = {});
  ~GameHarness();

  bool started() const { return started_; }
  const std::string& startError() const { return error_; }
  host::App& app() { return *app_; }
  host::HeadlessHost& host() { return *host_; }
  rt::Stage& stage() { return app_->stage(); }
  // The game on the harness's stage, its parts and its run (after a start).
  game::Game& game() const { return app_->game(); }
  GameParts& parts() const { return game().parts(); }
  Controller& controller() const { return *parts().controller; }
  DrubbleMain& run() const { return app_->game().run(); }
  PlibShop& shop() const { return *parts().shop; }
  PlibStats& stats() const { return *parts().stats; }
  SoundController& sound() const { return *parts().sound; }
  MissionPopManager& missionPops() const { return *parts().missionPops; }
  // The transition clip is there and at rest.
  bool transitionResting();

  // Runs n ticks (input first, as the host delivers it).
  void ticks(int n);
  // Ticks until pred() holds or the limit passes; true when it held.
  template <class Pred>
  bool tickUntil(Pred pred, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      ticks(1);
    }
    return pred();
  }

  // The root clip's current label.
  std::string screen() const;
  bool tickUntilScreen(const std::string& label, int limit = 600);
  // The object at a path of instance names from the root ("gameEndScreen/playAgain").
  std::shared_ptr<rt::DisplayObject> find(const std::string& path) const;
  // Presses an object with the pointer: move over its centre, down, up.
  bool click(const std::string& path);
  void key(uint32_t code);  // down and up
  void back();

  // The store file as it is on disk now.
  nlohmann::ordered_json storeFile() const;
  std::string storePath() const;
  const std::string& saveDir() const { return saveDir_; }

  // Returns every static of the game and the runtime to its process-start state.
  static void resetEverything();

 private:
  std::unique_ptr<testpaths::TempDir> tmp_;
  std::string saveDir_;
  std::unique_ptr<host::App> app_;
  // The game's world is in force while the harness lives, as it is for a host's whole run.
  std::unique_ptr<rt::World::Enter> inGame_;
  std::unique_ptr<host::HeadlessHost> host_;
  bool started_ = false;
  std::string error_;
};

}  // namespace testgame
