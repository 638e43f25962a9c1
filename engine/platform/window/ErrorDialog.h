#pragma once
// A message the player must see before the game can start, shown in a small dialog of the desktop
// (a game started from its icon has no terminal for standard error).
#include <string>

namespace sd {

// False when there is no desktop to show it on.
bool showErrorDialog(const std::string& title, const std::string& message);

}  // namespace sd
