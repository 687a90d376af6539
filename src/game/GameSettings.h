#pragma once

namespace game {

// Defines the game's settings and their defaults with rt::Settings: outbound addresses, the store
// and developer ids, the support address and analytics. Every address starts empty, so nothing is
// opened or requested until a player or a packager sets one.
void defineSettings();

}  // namespace game
