/*
 * Each frame asks for the gate now shown, moves its object there and sets the beam's colour and
 * width. The width is a breathing factor times a distance factor, and the distance is taken from
 * the HUD object, which `HudCameraScript::update` keeps at the vehicle's position.
 */
#include "game/level/GateBeacon.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/level/HudCameraScript.h"
#include "game/level/ShownGate.h"

namespace game {

SD_REGISTER_BEHAVIOUR(GateBeacon);

void GateBeacon::describe(sd::Fields& f) {
    f.field("beam", beam);
    f.field("checkpointColour", checkpointColour);
    f.field("finishColour", finishColour);
    f.field("breathe", breathe);
    f.field("breathRate", breathRate);
    f.field("beamWidth", beamWidth);
    f.field("farWidth", farWidth);
}

void GateBeacon::update() {
    sd::SceneObject* light = beam.get();
    if (!light) return;
    const ShownGate gate = shownGate();
    light->setActive(gate.object != nullptr);
    if (!gate.object) return;
    transform().setPosition(gate.object->transform().position());
    if (sd::MeshRenderer* r = light->meshRenderer()) r->colour = gate.finish() ? finishColour : checkpointColour;
    // The phase counts in breaths and wraps at 1, so it stays small however long the level runs.
    phase_ = std::fmod(phase_ + time().unscaledDeltaTime() * breathRate, 1.0f);
    // Swings between 1 and 1 + `breathe`: 1 at phase 0, and 1.2 at phase 0.5 with the default 0.2.
    float width = 1 + breathe * 0.5f * (1 - std::cos(phase_ * 2 * float(M_PI)));
    if (const HudCameraScript* hud = HudCameraScript::instance.get(); hud && beamWidth > 0) {
        const sd::Vec3 d = gate.object->transform().position() - hud->transform().position();
        // Measured over the ground, ignoring height. With the defaults, a gate 200 m off needs 200
        // * 0.03 = 6 m, so the 2.6 m beam is scaled by about 2.3; within about 87 m the factor
        // stays 1.
        width *= std::max(1.0f, std::hypot(d.x, d.z) * farWidth / beamWidth);
    }
    light->transform().setLocalScale(sd::Vec3(width, 1, width));
}

}  // namespace game
