#include "game/Controller.h"

#include <iostream>

#include "game/Config.h"
#include "game/Main.h"
#include "game/Outward.h"
#include "general/Key.h"
#include "general/Transitioner.h"
#include "panels/GamePanel.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"
#include "platform/services/Analytics.h"
#include "platform/services/LocalStore.h"
#include "platform/services/Settings.h"
#include "progress/PlibStats.h"
#include "progress/SavedStats.h"
#include "sound/SoundController.h"

using nlohmann::ordered_json;

rt::MovieClipPtr Controller::root;
Main* Controller::main = nullptr;
std::weak_ptr<Transitioner> Controller::transitioner;
std::optional<ordered_json> Controller::gameRecord;
bool Controller::analyticsReady = false;
std::string Controller::contentAddress;

void Controller::init(Main* game, std::shared_ptr<Transitioner> transition) {
  rt::Analytics::client().setTrackingId(rt::Settings::get("analyticsId"));
  rt::Analytics::client().setEndpoint(rt::Settings::get("analyticsUrl"));
  analyticsReady = true;
  main = game;
  transitioner = transition;
  SoundController::saveSoundSettings = &Controller::saveSoundSettings;
  if (root && root->stage()) Key::initialize(*root->stage());
  Transitioner::setRoot(root);
  if (!SoundController::soundsClip) {
    auto& lib = rt::Library::instance();
    SoundController::init(lib.createClip("SoundsClip"), lib.createClip("MusicClip"));
  }
  if (!gameRecord) {
    loadGameRecord();
    SoundController::updateSoundButtons();
  }
}

void Controller::startLevel() {
  Main::quitting = false;
  if (root) {
    if (auto p = root->child<GamePanel>("inGamePanel")) Main::inGamePanel = p;
  }
  if (main) main->initGame();
  startGame();
}

void Controller::startGame() {
  if (main) main->startGame();
}

void Controller::stopGame() {
  if (main) main->stopGame();
}

void Controller::newGame() {
  Main::gamePaused = false;
  GamePanel::panelOpen = false;
  if (auto t = transition()) t->goTo("theGame");
}

void Controller::quitGame() {
  stopGame();
  Main* game = main;
  if (auto t = transition()) t->goTo("menu", [game] {
      if (game) game->cleanUp();
    });
}

void Controller::showMainMenu() {
  if (auto t = transition()) t->goTo("menu");
}

void Controller::showGameHelp() {
  if (auto t = transition()) t->goTo("help");
}

void Controller::analyticsTrackPageView(const std::string& page) {
  if (!analyticsReady) return;
  std::string name = "/" + page;
  rt::Analytics::client().trackPageView(name);
  Outward::emit("pageview", name);
}

ordered_json Controller::newGameRecord() {
  ordered_json rec = ordered_json::object();
  rec["soundOn"] = true;
  rec["musicOn"] = true;
  ordered_json unlocked = ordered_json::array(), scores = ordered_json::array(), medals = ordered_json::array();
  for (int i = 0; i < Config::NUMBEROFLEVELS; ++i) {
    unlocked.push_back(i == 0);
    scores.push_back(0);
    medals.push_back(0);
  }
  rec["levelsUnlocked"] = unlocked;
  rec["levelScores"] = scores;
  rec["levelMedals"] = medals;
  rec["savedStats"] = ordered_json::array();
  return rec;
}

namespace {

bool isLevelArray(const ordered_json& v, bool booleans) {
  if (!v.is_array() || v.size() != size_t(Config::NUMBEROFLEVELS)) return false;
  for (auto& e : v)
    if (booleans ? !e.is_boolean() : !(e.is_number_integer() || e.is_number_unsigned())) return false;
  return true;
}

// Copies the stored record's fields that have the right type and length over a new record.
// Returns false when anything had to be replaced.
bool repairRecord(const ordered_json& stored, ordered_json& rec) {
  bool clean = true;
  auto take = [&](const char* key, bool ok) {
    if (ok) rec[key] = stored[key];
    else clean = false;
  };
  take("soundOn", stored.contains("soundOn") && stored["soundOn"].is_boolean());
  take("musicOn", stored.contains("musicOn") && stored["musicOn"].is_boolean());
  take("levelsUnlocked", stored.contains("levelsUnlocked") && isLevelArray(stored["levelsUnlocked"], true));
  take("levelScores", stored.contains("levelScores") && isLevelArray(stored["levelScores"], false));
  take("levelMedals", stored.contains("levelMedals") && isLevelArray(stored["levelMedals"], false));
  take("savedStats", stored.contains("savedStats") && stored["savedStats"].is_array() && stored["savedStats"].size() == 2);
  if (stored.size() != rec.size()) clean = false;
  return clean;
}

}  // namespace

void Controller::loadGameRecord() {
  rt::LocalStore store(Config::SONAME);
  bool keepAside = store.openState() == rt::LocalStore::OpenState::Unreadable;
  ordered_json stored = keepAside ? ordered_json() : store.get("gameData");
  if (!keepAside && !stored.is_null() && !stored.is_object()) keepAside = true;

  if (keepAside || stored.is_null()) {
    // Nothing usable: the unreadable file is kept beside the store, and a new record starts.
    if (keepAside) {
      std::string moved = store.keepAside();
      if (!moved.empty()) std::cerr << "drubble: the saved progress could not be read; kept it as " << moved << "\n";
    }
    gameRecord = newGameRecord();
    saveGameRecord();
    return;
  }

  ordered_json rec = newGameRecord();
  bool clean = repairRecord(stored, rec);
  gameRecord = rec;
  if (rec["savedStats"].size() == 2) {
    game::restoreSavedStats(rec["savedStats"]);
    // The statistics repair their own damaged fields; what they give back differs from what was
    // stored exactly when something had to be repaired.
    if (game::savedStats() != rec["savedStats"]) clean = false;
  }
  SoundController::soundOn = rec["soundOn"].get<bool>();
  SoundController::musicOn = rec["musicOn"].get<bool>();
  if (!clean) {
    // Keep the damaged original, then store the repaired record so the next start reads it cleanly.
    std::string moved = store.keepAside();
    if (!moved.empty()) std::cerr << "drubble: parts of the saved progress were damaged; kept the original as " << moved << "\n";
    saveGameRecord();
  }
}

void Controller::saveGameRecord() {
  if (!gameRecord) return;
  rt::LocalStore store(Config::SONAME);
  if (store.openState() == rt::LocalStore::OpenState::Unreadable) store.quarantine();
  (*gameRecord)["savedStats"] = game::savedStats();
  store.set("gameData", *gameRecord);
  std::string why;
  if (!store.flush(&why)) std::cerr << "drubble: could not save progress: " << why << "\n";
  Outward::emit("save", true);
}

void Controller::saveSoundSettings() {
  if (!gameRecord) return;
  (*gameRecord)["soundOn"] = SoundController::soundOn;
  (*gameRecord)["musicOn"] = SoundController::musicOn;
  saveGameRecord();
}

std::string Controller::commify(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  int lead = int(digits.size() % 3);
  if (lead == 0) lead = 3;
  out.append(digits, 0, size_t(lead));
  for (size_t i = size_t(lead); i < digits.size(); i += 3) {
    out.push_back(',');
    out.append(digits, i, 3);
  }
  return n < 0 ? "-" + out : out;
}

std::string Controller::getUTMURL() { return getUTMURL(contentAddress.empty() ? "file://local" : contentAddress); }

std::string Controller::getUTMURL(const std::string& address) {
  auto hostAfter = [&](size_t prefix) {
    size_t slash = address.find('/', prefix);
    return address.substr(prefix, slash == std::string::npos ? std::string::npos : slash - prefix);
  };
  std::string desc;
  if (address.rfind("http://", 0) == 0) desc = hostAfter(7);
  else if (address.rfind("https://", 0) == 0) desc = hostAfter(8);
  else if (address.rfind("file:", 0) == 0) desc = "local";
  else desc = address;
  return "utm_url=" + desc;
}

void Controller::reset() {
  root.reset();
  main = nullptr;
  transitioner.reset();
  gameRecord.reset();
  analyticsReady = false;
  contentAddress.clear();
}
