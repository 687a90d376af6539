#include "hosts/common/Trace.h"

#include <nlohmann/json.hpp>

#include "render/BGRenderer.h"
#include "run/DrubbleMain.h"
#include "run/GameSection.h"
#include "run/SectionFactory.h"
#include "run/YourPlib.h"

namespace host {

bool Trace::open(const std::string& path, std::string* error) {
  if (!out_.open(path, error)) return false;
  DrubbleMain::afterUpdate = [this](const DrubbleMain& g) { write(g); };
  return true;
}

Trace::~Trace() {
  if (out_.isOpen()) DrubbleMain::afterUpdate = nullptr;
}

bool Trace::close(std::string* error) {
  if (!out_.isOpen()) return true;
  DrubbleMain::afterUpdate = nullptr;
  return out_.close(error);
}

void Trace::write(const DrubbleMain& g) {
  if (!g.thePlib || !g.bgRenderer) return;
  const YourPlib& p = *g.thePlib;
  nlohmann::ordered_json j;
  j["run"] = DrubbleMain::runCount;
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
  j["dist"] = DrubbleMain::distance;
  j["coins"] = DrubbleMain::coins;
  j["toow"] = DrubbleMain::timeOutOfWater;
  j["head"] = DrubbleMain::headStart;
  j["diff"] = SectionFactory::currentMaxSectionDifficulty;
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
