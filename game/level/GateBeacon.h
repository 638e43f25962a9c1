#pragma once
// The light beacon of the gate to take next: a tall column of light standing in whichever
// checkpoint the chain shows (ShownGate.h), or in the finish once it is shown, seen from far across
// the course. Its object moves to that gate every frame; `beam`, its light, is hidden while no gate
// is shown, takes the finish's colour at the finish, and breathes slowly so that it catches the eye.
// Far off it widens, so that it never thins to a hairline: it is kept at least `farWidth` of its
// distance from the car across (its own width, `beamWidth` metres, from near by).
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class GateBeacon : public sd::Behaviour {
    SD_BEHAVIOUR(GateBeacon)
public:
    sd::ObjectRef beam;
    sd::Colour checkpointColour{0.3f, 0.9f, 1, 0.5f};
    sd::Colour finishColour{1, 0.82f, 0.2f, 0.5f};
    float breathe = 0.2f;     // how much wider the beam grows at its widest
    float breathRate = 1.2f;  // breaths a second (real time: it breathes on through a pause)
    float beamWidth = 2.6f;   // metres across, as its mesh is made
    float farWidth = 0.03f;  // the least width, as a fraction of the distance from the car

    void describe(sd::Fields& f) override;
    void update() override;

private:
    float phase_ = 0;
};

}  // namespace game
