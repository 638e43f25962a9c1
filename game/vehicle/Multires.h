#pragma once
// Stretches an interface object laid out for the 800 x 480 design to the real screen's aspect
// ratio: local scale X and local position X times (480 / 800) x (W / H), once, before the first
// frame. Reads the screen size before it locks the screen to landscape (MultiresolutionObject
// reads it after).
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class Multires : public sd::Behaviour {
    SD_BEHAVIOUR(Multires)
public:
    float x = 800;  // design width
    float y = 480;  // design height
    sd::ObjectRef render;  // the object's drawn part (image or mesh renderer), when it has one

    void describe(sd::Fields& f) override;
    void start() override;
};

}  // namespace game
