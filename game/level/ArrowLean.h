#pragma once
// Leans the guide arrow's body towards the camera so that its face reads from the chase camera,
// which looks at it from nearly its own height: a body pointing away from the camera lifts its tip,
// one pointing at the camera dips it, one pointing across stays level (its outline reads side-on).
// Sits on a child of the arrow that turns to the finish (FollowTarget), so the way it points is
// untouched: only the pitch of the child changes, by up to `lean` degrees. Once the vehicle has
// reached the finish the body is no longer drawn.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class ArrowLean : public sd::Behaviour {
    SD_BEHAVIOUR(ArrowLean)
public:
    sd::ObjectRef viewCamera;
    float lean = 35;  // degrees

    void describe(sd::Fields& f) override;
    void lateUpdate() override;
};

}  // namespace game
