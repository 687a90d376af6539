/*
 * Fills the results screen from the statistics and the run when its first frame's script fires,
 * and links the screens' classes to their art. showResults writes the numbers, lets showDailySea
 * choose between the latest mission and the daily plate, then sets the headline and closes the gap
 * left by hidden ads. Each child is looked up by name and skipped when absent, so art without one
 * of them still works.
 */
#include "screens/GameEndScreen.h"

#include <string>

#include "game/Controller.h"
#include "run/DailyBest.h"
#include "general/GameClasses.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"
#include "progress/PlibShopScreen.h"
#include "progress/PlibStats.h"
#include "progress/ShopButtonCashUpdater.h"
#include "progress/ShopItemButton.h"
#include "run/DrubbleMain.h"
#include "run/SectionKinds.h"
#include "screens/MissionsScreen.h"
#include "screens/NewsPhoto.h"
#include "screens/ShopScreen.h"

void GameEndScreen::constructed() {
  addFrameScript(1, [this] { showResults(); });
}

void GameEndScreen::showResults() {
  if (auto stats = child<rt::DisplayObjectContainer>("distance")) {
    if (auto d = stats->child<rt::TextField>("distance")) d->setText(Controller::commify(parts_.stats->lastDistance) + "m");
    if (auto c = stats->child<rt::TextField>("coins")) c->setText(std::to_string(parts_.stats->lastCoins));
  }
  if (auto holder = child<rt::DisplayObjectContainer>("missionsButton")) {
    if (auto count = holder->child<rt::TextField>("missions")) {
      count->setText(parts_.stats->getMissionCountText());
      // Presses on the text belong to the button beneath it.
      count->setMouseEnabled(false);
    }
  }
  // Frames count from 1, so a lastMission of 0 rests on the first frame and 7 on the eighth.
  if (auto last = child<rt::MovieClip>("lastMission")) last->gotoAndStop(parts_.stats->lastMission + 1);
  showDailySea();
  if (auto h = child<rt::TextField>("headline"))
    h->setText(headline(parts_.run->lastRunEndedBy, parts_.stats->lastDistance, parts_.run->runCount > 0));
  // The house-ad holders have set themselves up by now; with none to show, their column goes and
  // the page and the numbers stand in the middle.
  auto hidden = [this](const char* n) {
    // A holder that is absent does not count as hidden, so the page then keeps its place.
    auto h = getChildByName(n);
    return h && !h->visible();
  };
  // The shift is added to the current x, so showResults must run once for each screen built: a
  // second pass would move everything another 66.
  if (hidden("_1") && hidden("_2"))
    for (const char* n : {"paper", "photo", "headline", "distance", "missionsButton", "lastMission", "dailySea"})
      if (auto o = getChildByName(n)) o->setX(o->x() + NOADSSHIFT);
}

void GameEndScreen::showDailySea() {
  // A daily run's date and the day's best take the latest mission's place.
  const auto& day = parts_.run->dailySea;
  auto plate = child<rt::DisplayObjectContainer>("dailySea");
  // Set before the early return below, so that an ordinary run hides the plate and shows the
  // latest mission.
  if (plate) plate->setVisible(day.has_value());
  if (auto last = getChildByName("lastMission")) last->setVisible(!day);
  if (!day || !plate) return;
  const auto& record = parts_.controller->gameRecord;
  // Without a game record the best reads as 0m.
  const int best = record ? game::dailybest::bestOn(*record, *day) : 0;
  if (auto t = plate->child<rt::TextField>("dailyDate")) t->setText(dailyTitle(*day));
  if (auto t = plate->child<rt::TextField>("dailyBest")) t->setText("Best on this sea: " + Controller::commify(best) + "m");
}

std::string GameEndScreen::dailyTitle(const game::daily::Date& day) { return "Today's Sea, " + game::daily::longText(day); }

// A run of 999 metres ended by an anemone gives "ANEMONE SNACK ATTACK", one of 1000 "ANEMONE TRAPS
// A HERO". An unknown kind, or one without a headline, falls through to the general pair. Only
// headline is tested, so a kind that has one must carry a longRunHeadline as well.
std::string GameEndScreen::headline(int endedBy, int metres, bool anyRun) {
  if (!anyRun) return "BIG SPLASH COMING!";
  const bool big = metres >= LONGRUN;
  if (const SectionKind* kind = findSectionKind(endedBy); kind && kind->headline)
    return big ? kind->longRunHeadline : kind->headline;
  return big ? "FISH SWIMS FOR MILES!" : "FISH SPOTTED AT SEA!";
}

namespace game::screens {

// GameEndScreen, NewsPhoto and MissionsScreen keep parts by reference, so it must outlive the
// clips made through these links.
void registerClasses(GameParts& parts) {
  game::registerClass<GameEndScreen>("GameEndScreen", parts);
  game::registerClass<NewsPhoto>("NewsPhoto", parts);
  game::registerClass<ShopScreen>("ShopScreen", parts);
  rt::Library::registerClass<PassThroughOverlay>("PassThroughOverlay");
  game::registerClass<MissionsScreen>("MissionsScreen", parts);
  game::registerClass<ShopItemButton>("ShopItemButton", parts);
  game::registerClass<ShopButtonCashUpdater>("ShopButtonCashUpdater", parts);
}

}  // namespace game::screens
