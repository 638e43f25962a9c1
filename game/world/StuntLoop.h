#pragma once
// A vertical loop of the stunt kit, `height` high, entered at the object's origin heading +Z and left
// `shift` metres to the right (game/look/LoopPath.h). When the object wakes it takes the "loop" shape
// as its mesh and builds its collider: the track's face and low walls along both edges, smooth
// across the triangles' edges and frictionless, so a car pressed hard into the track at speed
// slides round it (its wheels grip by themselves).
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class StuntLoop : public sd::Behaviour {
    SD_BEHAVIOUR(StuntLoop)
public:
    float width = 10;
    float height = 14;
    float shift = 12.5f;

    void describe(sd::Fields& f) override;
    void wake() override;
};

}  // namespace game
