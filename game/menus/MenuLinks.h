#pragma once
// The store addresses the menus open (the game's own page, the maker's page, the other games'
// pages): the rate component's link settings. Only http and https addresses open.
#include "engine/core/Behaviour.h"

namespace game::menulinks {

enum class Link { GameStorePage, DeveloperPage, OtherGame1, OtherGame2, OtherGame3 };

// Opens the address of `link`; a missing or non-web address opens nothing and is logged.
void open(sd::Behaviour& from, Link link);

}  // namespace game::menulinks
