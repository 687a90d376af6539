#pragma once
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "general/GameParts.h"
#include "platform/display/MovieClip.h"
#include "platform/services/LocalStore.h"

class Main;
struct GameParts;
class Transitioner;

// The game's handles and the operations through which screens, buttons and the run start a run,
// leave it, save progress and report page views. One per game (GameParts::controller).
class Controller {
 public:
  explicit Controller(GameParts& parts) : parts_(parts) {}
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  rt::MovieClipPtr root;
  Main* main = nullptr;
  // The transition clip lives in the root's display tree, which owns it.
  std::weak_ptr<Transitioner> transitioner;
  // The transition clip while it lives, else null.
  std::shared_ptr<Transitioner> transition() const { return transitioner.lock(); }
  // The persistent record; absent until the first loadGameRecord.
  std::optional<nlohmann::ordered_json> gameRecord;
  bool analyticsReady = false;

  void setRoot(rt::MovieClipPtr r) { root = std::move(r); }
  void init(Main* game, std::shared_ptr<Transitioner> transition);
  void startLevel();
  void startGame();
  void stopGame();
  void newGame();
  void quitGame();
  void showMainMenu();
  void showGameHelp();
  void analyticsTrackPageView(const std::string& page);
  // Reads the record: a damaged file is kept aside and the last good copy taken in its place; a
  // bad field is repaired on its own and the rest kept; fields of a later version are kept and
  // written back. Anything repaired is saved at once (the original kept aside first).
  void loadGameRecord();
  void saveGameRecord();
  // Leaving the game (its window closed, a signal to stop, Back on the menu, a page hidden):
  // saves the record when it holds anything the last save did not (a purchase, a switch). A run
  // in progress is left as quitting it to the menu leaves it: its coins are not banked. True when
  // it saved.
  bool saveIfChanged();
  void saveSoundSettings();
  static std::string commify(long long n);
  // "utm_url=" and where the game's own content came from (see the portal links).
  std::string getUTMURL() const;
  static std::string getUTMURL(const std::string& contentAddress);

  // The record a first start writes.
  static nlohmann::ordered_json newGameRecord();
  // Where the game's own content was loaded from (the compiled art folder, as a file address).
  std::string contentAddress;
  // Whether the player was told that this copy does not save.
  bool savingBlockedSaid = false;
  // The record as the last save wrote it (or as read, when it needed no repair).
  std::optional<nlohmann::ordered_json> lastSaved;

 private:
  GameParts& parts_;
  // The save folder, held from the first save on (its lock with it): reopening reads the file
  // again each time (a record damaged or moved meanwhile is handled as at start) but parses it
  // only when it is no longer what the last save wrote.
  std::optional<rt::LocalStore> saveStore;
};
