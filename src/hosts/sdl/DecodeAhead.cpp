#include "hosts/sdl/DecodeAhead.h"

#include <map>

namespace host {

namespace {

const std::vector<std::string> kMenu = {"MenuTitle",       "MenuMascot",       "MenuBubbles",  "PlayButton",
                                        "GenericMissionsButton", "MissionCountBadge", "MoreGamesButton",
                                        "SiteLinkButton",  "SoundButton",      "MusicButton"};
const std::vector<std::string> kRun = {"PauseButton", "HelpButtonInGame", "SwitchControlsButton", "ControlTypeDisplay",
                                       "GamePanel"};
const std::vector<std::string> kResults = {"gameEndScreen"};
const std::vector<std::string> kShop = {"shopscreencontainer"};
const std::vector<std::string> kMissions = {"missionsScreenHolder"};

std::vector<std::string> join(std::initializer_list<const std::vector<std::string>*> parts) {
  std::vector<std::string> all;
  for (const auto* p : parts) all.insert(all.end(), p->begin(), p->end());
  return all;
}

}  // namespace

const std::vector<std::string>& clipsOfScreensAfter(const std::string& screen) {
  // Where each screen's buttons lead.
  static const std::map<std::string, std::vector<std::string>> after = {
      {"", kMenu},
      {"menu", join({&kRun, &kMissions})},
      {"theGame", join({&kResults, &kMenu})},
      {"complete", join({&kRun, &kShop, &kMissions})},
      {"shop", kResults},
      {"missions", join({&kResults, &kMenu})},
  };
  static const std::vector<std::string> none;
  const auto it = after.find(screen);
  return it == after.end() ? none : it->second;
}

}  // namespace host
