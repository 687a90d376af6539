/*
 * Registers the default of each setting by its key; Controller::init looks up analyticsId and
 * analyticsUrl by the same strings, so renaming a key means changing its readers too.
 */
#include "game/GameSettings.h"

#include "platform/services/Settings.h"

namespace game {

void defineSettings() {
  rt::Settings::define({
      {"moreGamesBaseUrl", ""}, {"houseAdBaseUrl", ""},  {"storeWebBaseUrl", ""},
      {"portalBaseUrl", ""},    {"siteUrl", ""},         {"siteRef", ""},
      {"appId", "com.drubble.game"}, {"developerName", "Drubble Team"},
      {"supportEmail", ""},     {"analyticsUrl", ""},    {"analyticsId", ""},
      {"pageUrl", "https://drubble.example/"},
  });
}

}  // namespace game
