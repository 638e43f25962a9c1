#pragma once
// Sparks where a vehicle strikes something hard: at the first contact of a collision whose speed
// into the struck face is at least `minSpeed`, more and faster the harder the blow. Light loose
// props (a ball, a box) knock without sparks.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "game/effects/EffectSpawner.h"

namespace game {

class ImpactSparks : public sd::Behaviour {
    SD_BEHAVIOUR(ImpactSparks)
public:
    float minSpeed = 5;        // m/s into the face struck
    float fullSpeed = 18;      // m/s at which the shower is at its fullest
    int sparks = 90;           // particles of the fullest shower
    float lightProp = 150;     // kg: bodies lighter than this strike no sparks

    void describe(sd::Fields& f) override;
    void onCollisionEnter(const sd::Collision& collision) override;

private:
    EffectSpawner spawner_{7};
    float carry_ = 0;
};

}  // namespace game
