#pragma once
// The finish banner: once the vehicle has reached the finish, `banner` (a band across the screen)
// sweeps open and shows the time that was left on the clock as the vehicle crossed the line, as
// the timer reads it ("TIME LEFT 0:45"), on `timeText`.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class FinishBanner : public sd::Behaviour {
    SD_BEHAVIOUR(FinishBanner)
public:
    sd::ObjectRef banner;
    sd::TextRef timeText;
    float openSeconds = 0.35f;

    void describe(sd::Fields& f) override;
    void update() override;

private:
    float age_ = -1;
};

}  // namespace game
