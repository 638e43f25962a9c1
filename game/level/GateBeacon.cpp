#include "game/level/GateBeacon.h"

#include <cmath>

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/level/ShownGate.h"

namespace game {

SD_REGISTER_BEHAVIOUR(GateBeacon);

void GateBeacon::describe(sd::Fields& f) {
    f.field("beam", beam);
    f.field("checkpointColour", checkpointColour);
    f.field("finishColour", finishColour);
    f.field("breathe", breathe);
    f.field("breathRate", breathRate);
}

void GateBeacon::update() {
    sd::SceneObject* light = beam.get();
    if (!light) return;
    const ShownGate gate = shownGate();
    light->setActive(gate.object != nullptr);
    if (!gate.object) return;
    transform().setPosition(gate.object->transform().position());
    if (sd::MeshRenderer* r = light->meshRenderer()) r->colour = gate.finish() ? finishColour : checkpointColour;
    phase_ = std::fmod(phase_ + time().unscaledDeltaTime() * breathRate, 1.0f);
    const float width = 1 + breathe * 0.5f * (1 - std::cos(phase_ * 2 * float(M_PI)));
    light->transform().setLocalScale(sd::Vec3(width, 1, width));
}

}  // namespace game
