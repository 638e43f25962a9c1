#pragma once
// The store addresses the menus open (the game's own page, the maker's page, other games), read from
// the game's settings. Only http and https addresses are ever opened.
#include <string>

#include "engine/core/Behaviour.h"

namespace game::menulinks {

// Opens the address kept under `settingName`; a missing or non-web address opens nothing (logged).
void open(sd::Behaviour& from, const char* settingName);

inline constexpr const char* GameStorePage = "gameStorePage";
inline constexpr const char* DeveloperPage = "developerPage";
inline constexpr const char* OtherGame1 = "otherGame1";
inline constexpr const char* OtherGame2 = "otherGame2";
inline constexpr const char* OtherGame3 = "otherGame3";

}  // namespace game::menulinks
