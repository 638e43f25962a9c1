#pragma once
// `stuntdrive --notifications`: prints the notifications the game has scheduled, with their due times.
#include <iosfwd>

#include "engine/core/Engine.h"

namespace sd::app {

// One line per pending notification (or "no pending notifications"); returns the exit status.
int printPendingNotifications(Engine& engine, std::ostream& out);

}  // namespace sd::app
