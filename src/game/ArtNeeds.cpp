/*
 * Builds the list of what the code expects of the art: clips with their class, frame count, labels
 * and child paths. Small helpers make the entries, make() gathers them in one vector, and
 * artNeeds() hands out that vector. The strings mirror the names used by the buttons, panels and
 * screens, so a name changed there must be changed here too.
 */
#include "game/ArtNeeds.h"

#include <string>
#include <tuple>

namespace game {

namespace {

using Need = rt::ArtNeed;
using Child = rt::ArtNeed::Child;

Need clip(std::string name, std::string className = "", int frames = 1, std::vector<std::string> labels = {},
          std::vector<Child> children = {}) {
  return Need{std::move(name), std::move(className), frames, std::move(labels), std::move(children)};
}

// A slash in a path leads to a child of a child. The label in on ties the whole batch to one frame
// label; left empty, the batch is tied to none.
std::vector<Child> named(std::vector<std::string> paths, const std::string& on = "") {
  std::vector<Child> out;
  for (auto& p : paths) out.push_back({p, on, false});
  return out;
}

// Same as named, but the last field marks these children as text fields.
std::vector<Child> texts(std::vector<std::string> paths, const std::string& on = "") {
  std::vector<Child> out;
  for (auto& p : paths) out.push_back({p, on, true});
  return out;
}

// Takes the first list by value and appends the others in order, so the caller's list stays as it
// was unless the result is assigned back to it.
template <class... More>
std::vector<Child> join(std::vector<Child> a, More... more) {
  (a.insert(a.end(), more.begin(), more.end()), ...);
  return a;
}

std::vector<Need> make() {
  // The two sets follow the two button bases: SimpleButton rests on "out", ButtonButton on "up".
  // These are the labels they pass to gotoAndStop.
  const std::vector<std::string> simple = {"out", "over", "down"}, button = {"up", "over", "down"};
  std::vector<Need> n;
  std::vector<Child> root = join(
      named({"transition", "missionPop", "particles"}, "menu"),
      named({"soundButton/onOffDisplay", "musicButton/onOffDisplay", "missionsBut", "missionCountBadge/missionsButton",
             "todaysSeaButton"},
            "menu"),
      named({"gameContainer", "inGamePanel/panelContent", "controlType", "pauseButton", "helpButton",
             "switchControlsButton"},
            "theGame"),
      texts({"coinsDisplay", "distanceDisplay"}, "theGame"), named({"ratingPop", "gameEndScreen"}, "complete"));
  // The labels are the game's screens. The children above are tied to the label on which the code
  // looks for them, since a child of one screen needn't exist on another.
  n.push_back(clip("Root", "", 1, {"menu", "theGame", "complete", "shop", "missions"}, root));
  // Each row gives the clip's name, its class and its looks. Name and class can differ, as with
  // GenericBackButton, which is a GenericButton. All of them must have a hitbox, although the
  // button code would fall back to the whole clip.
  for (auto& [name, cls, labels] : std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>{
           {"PlayButton", "PlayButton", simple},
           {"TodaysSeaButton", "TodaysSeaButton", simple},
           {"PauseButton", "PauseButton", simple},
           {"HelpButtonInGame", "HelpButtonInGame", simple},
           {"ClosePanelButton", "ClosePanelButton", simple},
           {"MenuButtonInGame", "MenuButtonInGame", simple},
           {"MenuButton", "MenuButton", simple},
           {"ToShopButton", "ToShopButton", simple},
           {"SoundButton", "SoundButton", simple},
           {"MusicButton", "MusicButton", simple},
           {"MoreGamesButton", "MoreGamesButton", simple},
           {"SwitchControlsButton", "SwitchControlsButton", button},
           {"SiteLinkButton", "SiteLinkButton", button},
           {"GenericBackButton", "GenericButton", button}})
    n.push_back(clip(name, cls, 1, labels, named({"hitbox"})));
  // A second entry for a name listed above: the class and looks are asked for there, the cash
  // display here.
  n.push_back(clip("ToShopButton", "", 1, {}, named({"cashDisp"})));
  n.push_back(clip("Transitioner", "Transitioner", 17));
  n.push_back(clip("GamePanel", "GamePanel", 19, {"open", "close"}, named({"panelContent"})));
  // The name is itself a path, to the content clip inside GamePanel. Its labels are the pages the
  // panel's buttons turn to. Of the mission rows just the first and the last, _1 and _49, are
  // asked for.
  n.push_back(clip("GamePanel/panelContent", "", 1, {"paused", "help", "missions"},
                   join(named({"missionsBut"}, "paused"), named({"back", "_1/missionDisplay", "_49/missionDisplay"}, "missions"))));
  n.push_back(clip("MissionPop", "", 2, {}, named({"message"})));
  // The three frames cover the pages that GenericButton shows, up to page 3, and the children are
  // the names it tests for.
  n.push_back(clip("RatingPop", "", 3, {}, named({"closerate", "rate14", "rate5", "emailrate"})));
  n.push_back(clip("SoundsClip", "", 1, {}, named({"splash", "chomp", "coin", "bomb", "slamshut", "mission", "spend"})));
  n.push_back(clip("MusicClip", "", 2, {"tune1"}));
  n.push_back(clip("ParticleArt", "", 28));
  n.push_back(clip("gameEndScreen", "GameEndScreen", 1, {},
                   join(named({"missionsButton/missionsBut", "lastMission", "_1", "_2", "playAgain", "toShopButton/cashDisp",
                               "dailySea"}),
                        texts({"distance/distance", "distance/coins", "missionsButton/missions", "dailySea/dailyDate",
                               "dailySea/dailyBest"}))));
  std::vector<Child> shop = join(named({"cashContainer", "popup", "back"}), texts({"cashContainer/coins"}));
  // Adds five paths for each of 20 items. For i = 7 these are _7/icon, _7/priceContainer,
  // _7/ownedContainer, _7/equippedContainer and the text _7/priceContainer/price. With the four
  // from before the loop, the list ends at 104.
  for (int i = 1; i <= 20; ++i) {
    std::string s = std::to_string(i);
    // The number isn't padded: 7 becomes _7 and 12 becomes _12.
    s.insert(s.begin(), '_');
    shop = join(shop, named({s + "/icon", s + "/priceContainer", s + "/ownedContainer", s + "/equippedContainer"}),
                texts({s + "/priceContainer/price"}));
  }
  n.push_back(clip("shopscreencontainer", "ShopScreen", 1, {}, shop));
  n.push_back(clip("shopButton1", "ShopItemButton"));
  n.push_back(clip("scoreMoney", "ShopButtonCashUpdater"));
  std::vector<Child> missions = join(named({"back"}), texts({"missionCount"}));
  // Here all 49 rows are asked for, as texts, from _1/missionDisplay to _49/missionDisplay; with
  // back and missionCount that makes 51 children.
  for (int i = 1; i <= 49; ++i) {
    std::string s = std::to_string(i);
    s.insert(s.begin(), '_');
    missions = join(missions, texts({s + "/missionDisplay"}));
  }
  n.push_back(clip("missionsScreenHolder", "MissionsScreen", 1, {}, missions));
  n.push_back(clip("missionDisplayClip", "MissionDisplayClipClass"));
  // Two frames, because the badge writes its text from a script on the second.
  n.push_back(clip("MissionCountBadge", "MissionCountBadge", 2));
  n.push_back(clip("houseAdHolder", "HouseAd"));
  n.push_back(clip("PassThroughOverlay", "PassThroughOverlay"));
  // Gives plib1 to plib6; grease is looked for inside addons, so both levels are listed.
  for (int s = 1; s <= 6; ++s) n.push_back(clip("plib" + std::to_string(s), "", 3, {}, named({"addons", "addons/grease"})));
  n.push_back(clip("Coin"));
  n.push_back(clip("CoinSparkle", "", 10));
  n.push_back(clip("aMine", "", 1, {}, named({"mine"})));
  n.push_back(clip("TentiesClip", "", 3, {}, named({"hitshape"})));
  n.push_back(clip("StarPlib", "", 2));
  n.push_back(clip("Grouper", "", 4, {}, named({"grouper"})));
  n.push_back(clip("OysterClip", "", 1, {}, named({"oyster", "oyster/pearl"})));
  n.push_back(clip("AnglerFishClip", "", 3, {}, named({"hitshape", "attackAnim"})));
  n.push_back(clip("AnglerFishHealth", "", 19, {}, named({"healthBar"})));
  for (const char* scene : {"SkySeaBGAll", "SeaTop", "SeaWaveTop", "SeaWaveTopLight", "SeaDetailBG", "SeaBed"}) {
    // Wrapped in std::string because comparing two char pointers would compare addresses, not
    // text. SeaDetailBG needs 4 frames, the others 1.
    n.push_back(clip(scene, "", std::string(scene) == "SeaDetailBG" ? 4 : 1));
    // The toxic twin needs the same frame count, so the six names give twelve entries.
    n.push_back(clip(std::string(scene) + "_toxic", "", std::string(scene) == "SeaDetailBG" ? 4 : 1));
  }
  n.push_back(clip("SmallBubbles", "", 6));
  n.push_back(clip("WaterDroplets", "", 6));
  n.push_back(clip("BloodParticles", "", 6));
  return n;
}

}  // namespace

// Built on the first call and kept for the rest of the program, so the reference stays valid and
// later calls cost nothing.
const std::vector<rt::ArtNeed>& artNeeds() {
  static const std::vector<rt::ArtNeed> needs = make();
  return needs;
}

}  // namespace game
