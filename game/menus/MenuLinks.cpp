/*
 * Turns a menu's link choice into an address from the rate component and asks that component to
 * open it, logging a warning when the address is empty.
 */
#include "game/menus/MenuLinks.h"

#include "components/rating/StoreLinks.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Services.h"

namespace game::menulinks {

void open(sd::Behaviour& from, Link link) {
    // The addresses are the rate component's settings; it refuses (and logs) anything but http/https.
    auto& links = from.services().get<sd::rating::StoreLinks>();
    // Stays empty for a value outside the enum too, which then ends in the same warning as an
    // unset link.
    std::string address;
    switch (link) {
        case Link::GameStorePage: address = links.storePage(); break;
        case Link::DeveloperPage: address = links.developerPage(); break;
        // The enum counts the other games from 1, the component's list from 0.
        case Link::OtherGame1: address = links.otherGame(0); break;
        case Link::OtherGame2: address = links.otherGame(1); break;
        case Link::OtherGame3: address = links.otherGame(2); break;
    }
    if (address.empty()) {
        from.log().warn("no store link set for this button");
        return;
    }
    links.open(address);
}

}  // namespace game::menulinks
