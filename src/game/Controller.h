#pragma once
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/display/MovieClip.h"

class Main;
struct GameParts;
class Transitioner;

// The application's global handles and the operations through which screens, buttons and the
// run start a run, leave it, save progress and report page views.
class Controller {
 public:
  static rt::MovieClipPtr root;
  static Main* main;
  // The transition clip lives in the root's display tree, which owns it.
  static std::weak_ptr<Transitioner> transitioner;
  // The transition clip while it lives, else null.
  static std::shared_ptr<Transitioner> transition() { return transitioner.lock(); }
  // The persistent record; absent until the first loadGameRecord.
  static std::optional<nlohmann::ordered_json> gameRecord;
  static bool analyticsReady;

  static void setRoot(rt::MovieClipPtr r) { root = std::move(r); }
  static void init(GameParts& parts, Main* game, std::shared_ptr<Transitioner> transition);
  static void startLevel();
  static void startGame();
  static void stopGame();
  static void newGame();
  static void quitGame();
  static void showMainMenu();
  static void showGameHelp();
  static void analyticsTrackPageView(const std::string& page);
  // Reads the record: a damaged file is kept aside and the last good copy taken in its place; a
  // bad field is repaired on its own and the rest kept; fields of a later version are kept and
  // written back. Anything repaired is saved at once (the original kept aside first).
  static void loadGameRecord(GameParts& parts);
  static void saveGameRecord(const GameParts& parts);
  // Leaving the game (its window closed, a signal to stop, Back on the menu, a page hidden):
  // saves the record when it holds anything the last save did not (a purchase, a switch). A run
  // in progress is left as quitting it to the menu leaves it: its coins are not banked. True when
  // it saved.
  static bool saveIfChanged(const GameParts& parts);
  static void saveSoundSettings(const GameParts& parts);
  static std::string commify(long long n);
  // "utm_url=" and where the game's own content came from (see the portal links).
  static std::string getUTMURL();
  static std::string getUTMURL(const std::string& contentAddress);

  // The record a first start writes.
  static nlohmann::ordered_json newGameRecord();
  // Where the game's own content was loaded from (the compiled art folder, as a file address).
  static std::string contentAddress;
  // Whether the player was told that this copy does not save.
  static bool savingBlockedSaid;
  // The record as the last save wrote it (or as read, when it needed no repair).
  static std::optional<nlohmann::ordered_json> lastSaved;

  static void reset();
};
