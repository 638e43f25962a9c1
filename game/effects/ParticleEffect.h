#pragma once
// A particle effect placed in a scene: shown, it throws a burst of its particles and then keeps
// emitting at its rate (for `duration` seconds, or as long as it is shown when that is 0). The
// particles live in the world: they stay where they were thrown, carrying some of the motion of
// what threw them. Hidden, it emits nothing; shown again, it bursts again. It runs on game time,
// so a paused game throws nothing.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "engine/ui/Ui.h"
#include "game/effects/EffectSpawner.h"

namespace game {

class ParticleEffect : public sd::Behaviour {
    SD_BEHAVIOUR(ParticleEffect)
public:
    EffectKind effect = EffectKind::Puff;
    int burst = 20;         // particles (fireworks: shells) at the moment it is shown
    float rate = 0;         // particles (shells) a second after that
    float duration = 0;     // seconds the rate lasts; 0: as long as it is shown
    sd::Colour tint{1, 1, 1, 1};  // the colour of dust and puffs
    bool restOnGround = false;    // what falls lies on the ground found below it when shown

    void describe(sd::Fields& f) override;
    void wake() override;
    void onEnable() override;
    void update() override;

private:
    static constexpr float kMaxCarriedSpeed = 80;  // m/s
    float findFloor() const;

    EffectSpawner spawner_;
    bool pendingBurst_ = false;
    float elapsed_ = 0;
    float carry_ = 0;
    float floorY_ = 0;
    sd::Vec3 last_{0, 0, 0};
};

}  // namespace game
