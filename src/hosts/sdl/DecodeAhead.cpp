/*
 * Answers which clips to prepare for a screen, from fixed lists looked up by the screen's label.
 * One function names clips for a first picture, the other clips wanted in every frame; both return
 * references to lists that last as long as the process.
 */
#include "hosts/sdl/DecodeAhead.h"

#include <map>

namespace host {

namespace {

// The intro's list repeats all of these names after its splash, so a clip added here belongs there
// too.
const std::vector<std::string> kMenu = {"MenuTitle",       "MenuMascot",       "MenuBubbles",  "PlayButton",
                                        "GenericMissionsButton", "MissionCountBadge", "MoreGamesButton",
                                        "SiteLinkButton",  "SoundButton",      "MusicButton"};
// The intro shows its splash, then ends on the menu.
const std::vector<std::string> kIntro = {"ui.svg#splash", "MenuTitle", "MenuMascot", "MenuBubbles", "PlayButton",
                                         "GenericMissionsButton", "MissionCountBadge", "MoreGamesButton",
                                         "SiteLinkButton", "SoundButton", "MusicButton"};
const std::vector<std::string> kParticles = {"ParticleArt"};
const std::vector<std::string> kRun = {"PauseButton", "HelpButtonInGame", "SwitchControlsButton", "ControlTypeDisplay",
                                       "GamePanel"};
const std::vector<std::string> kResults = {"gameEndScreen"};
const std::vector<std::string> kShop = {"shopscreencontainer"};
const std::vector<std::string> kMissions = {"missionsScreenHolder"};

}  // namespace

// The map points at the lists above rather than copying them. The empty label is a real key, the
// intro's, while an unknown label gets an empty list.
const std::vector<std::string>& clipsOfScreen(const std::string& screen) {
  static const std::map<std::string, const std::vector<std::string>*> screens = {
      {"", &kIntro},        {"menu", &kMenu},  {"theGame", &kRun},
      {"complete", &kResults}, {"shop", &kShop}, {"missions", &kMissions},
  };
  static const std::vector<std::string> none;
  const auto it = screens.find(screen);
  return it == screens.end() ? none : *it->second;
}

const std::vector<std::string>& wholeClipsOfScreen(const std::string& screen) {
  static const std::vector<std::string> none;
  return screen.empty() || screen == "menu" ? kParticles : none;
}

}  // namespace host
