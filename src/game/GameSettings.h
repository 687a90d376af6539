#pragma once

namespace game {

// Defines the game's settings and their defaults with rt::Settings: outbound addresses, the store
// and developer ids, the support address and analytics. Every address the game opens or requests
// starts empty, so nothing is opened or requested until a player or a packager sets one. The
// page's address (pageUrl, what a run's link starts with) is only ever written into links: it
// starts as the game's own page.
void defineSettings();

}  // namespace game
