#pragma once

namespace host::signals {

// SIGTERM, SIGINT and SIGHUP ask the game to leave as closing its window does: the hosts end
// their loop after the current tick and the record is saved. Installed before the window opens,
// so SDL keeps them.
void catchLeaving();
// The signal that asked the game to leave, or 0.
int leaving();
// Back to no signal caught (a test that raised one).
void forget();

}  // namespace host::signals
