#pragma once
// Circles the object about the vertical axis through the point where `target` stood at start, at
// 20 x speedMod degrees per second of game time.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class rotatecamera : public sd::Behaviour {
    SD_BEHAVIOUR(rotatecamera)
public:
    sd::TransformRef target;
    float speedMod = 2;
    sd::Vec3 point{0, 0, 0};

    void describe(sd::Fields& f) override;
    void start() override;
    void update() override;
};

}  // namespace game
