#pragma once
// Like Multires, but locks the screen to landscape first and then reads its size.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class MultiresolutionObject : public sd::Behaviour {
    SD_BEHAVIOUR(MultiresolutionObject)
public:
    float x = 800;
    float y = 480;
    sd::ObjectRef render;

    void describe(sd::Fields& f) override;
    void start() override;

    // Multiplies the X of the object's local position by the screen's aspect factor.
    static void MultiScaleX(sd::SceneObject& obj);

    // Shared with Multires: scale X and position X times ((v x designH) / designW x w) / h, in
    // that order, in 32-bit floats.
    static void stretchX(sd::Transform& t, float designW, float designH, float w, float h);
    static float stretch(float v, float designW, float designH, float w, float h);
    static sd::ObjectRef drawnPart(sd::SceneObject& obj);
};

}  // namespace game
