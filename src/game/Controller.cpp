#include "game/Controller.h"

#include <iostream>

#include "facts/Config.h"
#include "run/DailyBest.h"
#include "game/Main.h"
#include "facts/Outward.h"
#include "general/GameParts.h"
#include "general/Key.h"
#include "general/Transitioner.h"
#include "panels/GamePanel.h"
#include "platform/display/Stage.h"
#include "platform/library/Library.h"
#include "platform/services/Analytics.h"
#include "platform/services/LocalStore.h"
#include "platform/services/Printable.h"
#include "platform/services/Settings.h"
#include "progress/PlibStats.h"
#include "progress/SavedStats.h"
#include "sound/SoundController.h"

using nlohmann::ordered_json;


void Controller::init(Main* game, std::shared_ptr<Transitioner> transition) {
  rt::Analytics::client().setTrackingId(rt::Settings::get("analyticsId"));
  rt::Analytics::client().setEndpoint(rt::Settings::get("analyticsUrl"));
  analyticsReady = true;
  main = game;
  transitioner = transition;
  if (transition) transition->setRoot(root);
  SoundController& sound = *parts_.sound;
  sound.saveSoundSettings = [this] { saveSoundSettings(); };
  if (root && root->stage()) parts_.key->initialize(*root->stage());
  if (!sound.soundsClip) {
    auto& lib = rt::Library::instance();
    sound.init(lib.createClip("SoundsClip"), lib.createClip("MusicClip"));
  }
  if (!gameRecord) {
    loadGameRecord();
    sound.updateSoundButtons();
  }
}

void Controller::startLevel() {
  if (main) {
    main->quitting = false;
    if (root)
      if (auto p = root->child<GamePanel>("inGamePanel")) main->inGamePanel = p;
    main->initGame();
  }
  startGame();
}

void Controller::startGame() {
  if (main) main->startGame();
}

void Controller::stopGame() {
  if (main) main->stopGame();
}

void Controller::newGame() {
  if (main) {
    main->gamePaused = false;
    main->panelOpen = false;
  }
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
  parts_.outward->emit("pageview", name);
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

constexpr const char* kKnownFields[] = {"soundOn",    "musicOn", "levelsUnlocked", "levelScores", "levelMedals",
                                        "savedStats", game::dailybest::FIELD};

bool isKnownField(const std::string& key) {
  for (const char* k : kKnownFields)
    if (key == k) return true;
  return false;
}

// A per-level list read entry by entry: a bad entry takes the new record's value, a short list is
// padded with them, entries past the 33rd are dropped.
ordered_json levelList(const ordered_json& stored, const ordered_json& fresh, bool booleans) {
  ordered_json out = fresh;
  if (!stored.is_array()) return out;
  for (size_t i = 0; i < out.size() && i < stored.size(); ++i) {
    const ordered_json& v = stored[i];
    if (booleans) {
      if (v.is_boolean()) out[i] = v;
    } else if (v.is_number()) {
      out[i] = game::storedField::readIntValue(v, 0);
    }
  }
  return out;
}

// The record the game keeps from a stored one: every field of the right type taken, every bad
// one repaired on its own (see levelList and the statistics' and shop's readers), fields this
// version does not know kept as they are, after the known ones.
ordered_json repairRecord(GameParts& parts, const ordered_json& stored) {
  ordered_json rec = Controller::newGameRecord();
  for (const char* flag : {"soundOn", "musicOn"})
    if (auto it = stored.find(flag); it != stored.end() && it->is_boolean()) rec[flag] = *it;
  for (const char* list : {"levelsUnlocked", "levelScores", "levelMedals"})
    if (auto it = stored.find(list); it != stored.end())
      rec[list] = levelList(*it, rec[list], std::string(list) == "levelsUnlocked");
  static const ordered_json none;
  auto stats = stored.find("savedStats");
  game::restoreSavedStats(parts, stats != stored.end() ? *stats : none);
  rec["savedStats"] = game::savedStats(parts);
  // Only a record that has seen a daily run holds one; a damaged one is mended or, with no real
  // date left in it, dropped.
  if (auto it = stored.find(game::dailybest::FIELD); it != stored.end())
    if (ordered_json best = game::dailybest::repaired(*it); !best.is_null()) rec[game::dailybest::FIELD] = best;
  // A later version's fields, after the known ones: their keys are unique and none of those.
  ordered_json later = ordered_json::object();
  auto& items = static_cast<ordered_json::object_t::Container&>(later.get_ref<ordered_json::object_t&>());
  for (auto it = stored.begin(); it != stored.end(); ++it)
    if (!isKnownField(it.key())) items.emplace_back(it.key(), it.value());
  game::storedField::appendFields(rec, later);
  return rec;
}

// Whether the kept record says what the stored one said, in whatever order its keys came.
bool sameRecord(const ordered_json& a, const ordered_json& b) {
  return a == b || nlohmann::json(a) == nlohmann::json(b);
}

// Lines name paths from outside (the save folder): shown without their control characters.
void say(const std::string& line) { std::cerr << "drubble: " << rt::printable(line) << "\n"; }

}  // namespace

void Controller::loadGameRecord() {
  rt::LocalStore store(Config::SONAME);
  if (!rt::LocalStore::savingOff().empty() && !savingBlockedSaid) {
    savingBlockedSaid = true;
    say(rt::LocalStore::savingOff() + "; this copy plays without saving progress");
  }
  std::string moved;
  switch (store.openState()) {
    case rt::LocalStore::OpenState::Unreadable:
      // Not "no record": it is there, and nothing of ours may replace it.
      say(store.openError() + "; the saved progress is left as it is and this copy plays without saving");
      store.useLastGood();
      break;
    case rt::LocalStore::OpenState::Damaged:
      moved = store.keepAside();
      say(store.openError() + (moved.empty() ? std::string() : "; kept it as " + moved));
      if (store.useLastGood()) say("went back to the last good copy, " + store.lastGoodPath());
      break;
    case rt::LocalStore::OpenState::Missing:
    case rt::LocalStore::OpenState::Ok: break;
  }
  ordered_json stored = store.get("gameData");
  if (!stored.is_null() && !stored.is_object()) {
    // Valid JSON, but not the game's record: damage all the same.
    std::string movedNow = store.keepAside();
    if (!movedNow.empty()) say(store.path() + " does not hold the game's record; kept it as " + movedNow);
    stored = store.useLastGood() ? store.get("gameData") : ordered_json();
    if (!stored.is_object()) stored = ordered_json();
  }
  if (stored.is_null() && !store.fromLastGood() && store.openState() != rt::LocalStore::OpenState::Unreadable) {
    // No record (gone, a link to nothing, or a file without one: a save cut short after its
    // damaged record was moved aside leaves this): the last good copy is the player's progress,
    // never a fresh start written over it.
    const bool there = store.openState() != rt::LocalStore::OpenState::Missing;
    std::string keptAs = there ? store.keepAside() : std::string();
    if (store.useLastGood() && store.get("gameData").is_object()) {
      stored = store.get("gameData");
      say((there ? store.path() + " holds no record" + (keptAs.empty() ? std::string() : "; kept it as " + keptAs)
                 : "no record at " + store.path()) +
          "; went back to the last good copy, " + store.lastGoodPath());
    } else if (!keptAs.empty()) {
      say(store.path() + " holds no record; kept it as " + keptAs);
    }
  }

  if (stored.is_null()) {
    gameRecord = newGameRecord();
  } else {
    gameRecord = repairRecord(parts_, stored);
  }
  parts_.sound->soundOn = (*gameRecord)["soundOn"].get<bool>();
  parts_.sound->musicOn = (*gameRecord)["musicOn"].get<bool>();
  if (store.openState() == rt::LocalStore::OpenState::Unreadable) return;

  const bool clean = !stored.is_null() && sameRecord(*gameRecord, stored) && !store.fromLastGood();
  if (clean) {
    lastSaved = *gameRecord;
    return;
  }
  if (!stored.is_null() && !store.fromLastGood()) {
    // Keep the damaged original, then store the repaired record so the next start reads it cleanly.
    std::string keptAs = store.keepAside();
    if (!keptAs.empty()) say("parts of the saved progress were damaged; kept the original as " + keptAs);
  }
  saveGameRecord();
}

void Controller::saveGameRecord() {
  if (!gameRecord) return;
  if (saveStore) saveStore->reopen();
  else saveStore.emplace(Config::SONAME);
  rt::LocalStore& store = *saveStore;
  (*gameRecord)["savedStats"] = game::savedStats(parts_);
  store.set("gameData", *gameRecord);
  std::string why;
  if (!store.flush(&why)) {
    // A second copy on the same folder was told once at start; other failures are news each time.
    if (rt::LocalStore::savingOff().empty() || why != rt::LocalStore::savingOff())
      say("could not save progress: " + why);
    parts_.outward->emit("save", false, ordered_json::object({{"reason", why}}));
    return;
  }
  lastSaved = *gameRecord;
  parts_.outward->emit("save", true);
}

bool Controller::saveIfChanged() {
  if (!gameRecord) return false;
  ordered_json now = *gameRecord;
  now["savedStats"] = game::savedStats(parts_);
  if (lastSaved && *lastSaved == now) return false;
  saveGameRecord();
  return true;
}

void Controller::saveSoundSettings() {
  if (!gameRecord) return;
  (*gameRecord)["soundOn"] = parts_.sound->soundOn;
  (*gameRecord)["musicOn"] = parts_.sound->musicOn;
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

std::string Controller::getUTMURL() const { return getUTMURL(contentAddress.empty() ? "file://local" : contentAddress); }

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
