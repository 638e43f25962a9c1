#pragma once
// A zone that drops its two barrels when the vehicle ("Player") drives in.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class barrelfall : public sd::Behaviour {
    SD_BEHAVIOUR(barrelfall)
public:
    sd::ObjectRef b1;
    sd::ObjectRef b2;

    void describe(sd::Fields& f) override {
        f.field("b1", b1);
        f.field("b2", b2);
    }
    void onTriggerEnter(sd::SceneObject& other) override;
};

}  // namespace game
