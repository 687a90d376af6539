/*
 * Writes a run's state as lines of JSON, driven by a callback that the game makes after its
 * updates. The output must be open before a game is followed, or following does nothing; closing
 * and destruction both detach the callback.
 */
#include "hosts/common/Trace.h"

#include <nlohmann/json.hpp>

#include "game/Game.h"
#include "render/BGRenderer.h"
#include "run/DrubbleMain.h"
#include "run/GameSection.h"
#include "run/SectionFactory.h"
#include "run/YourPlib.h"

namespace host {

bool Trace::open(const std::string& path, std::string* error) {
  return out_.open(path, error);
}

void Trace::follow(game::Game& game) {
  if (!out_.isOpen()) return;
  unfollow();
  game_ = &game;
  // The callback holds this object's address, so it must be cleared before the Trace goes.
  // Clearing it goes through game_, so the game must still exist then.
  game.setAfterUpdate([this](const DrubbleMain& g) { write(g); });
}

void Trace::unfollow() {
  if (game_) game_->setAfterUpdate(nullptr);
  game_ = nullptr;
}

Trace::~Trace() { unfollow(); }

bool Trace::close(std::string* error) {
  unfollow();
  if (!out_.isOpen()) return true;
  return out_.close(error);
}

void Trace::write(const DrubbleMain& g) {
  // An update without a player or a background renderer leaves no line.
  if (!g.thePlib || !g.bgRenderer) return;
  const YourPlib& p = *g.thePlib;
  // The ordered kind keeps keys as inserted; plain json would sort them.
  nlohmann::ordered_json j;
  j["run"] = g.runCount;
  j["t"] = g.runTick;
  j["wx"] = p.wx;
  j["wy"] = p.wy;
  j["vx"] = p.vx;
  j["vy"] = p.vy;
  j["rot"] = p.heading();
  j["lives"] = p.lives;
  j["killed"] = p.killed;
  j["under"] = p.underWater;
  j["wsd"] = p.waterStateDelayCount;
  j["hit"] = p.hitCountDown;
  j["lost"] = p.lostControl;
  j["roow"] = p.rotatedOutOfWater;
  j["dist"] = g.distance;
  j["coins"] = g.coins;
  j["toow"] = g.timeOutOfWater;
  j["head"] = g.headStart;
  j["diff"] = g.factory.currentMaxSectionDifficulty;
  j["xPos"] = g.bgRenderer->xPos;
  j["yPos"] = g.bgRenderer->yPos;
  nlohmann::ordered_json sections = nlohmann::ordered_json::array();
  for (auto& s : g.gameSections)
    if (s && s->live) sections.push_back(s->sectionType);
  j["sections"] = sections;
  out_.append(j.dump());
  out_.append('\n');
}

}  // namespace host
