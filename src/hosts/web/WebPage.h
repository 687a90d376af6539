#pragma once

namespace game {
class Game;
}

namespace host::web {

// The page's game once it has started, else null (what the page's other entry points ask).
game::Game* pageGame();

}  // namespace host::web
