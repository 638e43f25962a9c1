#pragma once
// The on-screen marker of the gate to take next (ShownGate.h) while that gate is out of the chase
// camera's picture: a round plate on the edge of the screen on the way to the gate, with an arrow
// pointing at it and how far it is. A gate behind the camera (driven past, or missed) puts the
// marker on the bottom edge beside the car, on the gate's side, pointing back. While the gate is in the picture the
// marker hides: its light beacon shows it there; and once the finish is reached the way is done.
//
// The marker keeps inside the screen less the HUD: `edgeMargin` in from the sides, `bottomClear`
// above the bottom (the pedals and the speedometer) and `topClear` below the top (the banner and the
// HUD's top row), design pixels.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class GateMarker : public sd::Behaviour {
    SD_BEHAVIOUR(GateMarker)
public:
    sd::ObjectRef marker;        // the plate, placed on the edge (a rect anchored at the bottom left)
    sd::ObjectRef arrow;         // a triangle on the plate, turned to the gate
    sd::TextRef distanceText;    // "120 m"
    sd::ObjectRef viewCamera;    // the camera whose picture the gate is in or out of
    sd::Colour checkpointColour{0.3f, 0.9f, 1, 1};
    sd::Colour finishColour{1, 0.82f, 0.2f, 1};
    float edgeMargin = 46;
    float bottomClear = 172;
    float topClear = 152;
    // What the marker shows now: the gate it points to (none: no gate), the edge it sits on ("left",
    // "right", "top", "bottom", or "none" while the gate is in the picture) and the arrow's angle,
    // degrees clockwise from straight up.
    sd::ObjectRef target;
    std::string edge = "none";
    float angle = 0;

    void describe(sd::Fields& f) override;
    void lateUpdate() override;

private:
    void hide();
};

}  // namespace game
