#include "game/menus/OwnedBadge.h"

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/menus/VehicleSelection.h"

namespace game {

SD_REGISTER_BEHAVIOUR(OwnedBadge);

void OwnedBadge::describe(sd::Fields& f) { f.field("badge", badge); }

// After the garage's own step, which works out this frame whether the shown vehicle is locked.
void OwnedBadge::lateUpdate() {
    sd::SceneObject* b = badge.get();
    if (!b) return;
    const VehicleSelection* garage = objects().findBehaviour<VehicleSelection>();
    b->setActive(garage && !garage->isLockedNow());
}

}  // namespace game
