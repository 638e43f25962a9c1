/*
 * Hides its own object on entry by anything, with no tag test, and raises the saved "NextTarget",
 * which stays at the int maximum instead of wrapping.
 */
#include "game/level/NextPosition.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "game/foundation/PrefKeys.h"

namespace game {

SD_REGISTER_BEHAVIOUR(NextPosition);

void NextPosition::onTriggerEnter(sd::SceneObject& other) {
    log().info("Trigger Entered");
    object().setActive(false);
    prefs().setInt(keys::NextTarget, sd::math::addSaturated(prefs().getInt(keys::NextTarget), 1));
}

}  // namespace game
