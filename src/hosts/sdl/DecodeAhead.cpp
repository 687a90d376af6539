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

}  // namespace

const std::vector<std::string>& clipsOfScreen(const std::string& screen) {
  static const std::map<std::string, const std::vector<std::string>*> screens = {
      {"", &kMenu},         {"menu", &kMenu},  {"theGame", &kRun},
      {"complete", &kResults}, {"shop", &kShop}, {"missions", &kMissions},
  };
  static const std::vector<std::string> none;
  const auto it = screens.find(screen);
  return it == screens.end() ? none : *it->second;
}

}  // namespace host
