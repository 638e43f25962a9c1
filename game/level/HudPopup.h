#pragma once
// A "+N" that pops up beside one of the HUD's numbers when it grows: the score's additions beside
// the score, the seconds a checkpoint adds ("+30") beside the timer. It watches the level run
// controller's number each frame; a rise shows its amount (rises that come while it is still up add
// to it), grown a little, and it drifts up and fades over `seconds` of real time. The timer falls a
// little every frame, so only a rise counts.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class HudPopup : public sd::Behaviour {
    SD_BEHAVIOUR(HudPopup)
public:
    enum class Watch { Score, Time };
    static constexpr const char* kWatchNames[] = {"Score", "Time"};

    Watch watch = Watch::Score;
    float seconds = 1.4f;
    float rise = 16;      // design pixels it drifts up
    float popScale = 1.5f;

    void describe(sd::Fields& f) override;
    void start() override;
    void update() override;

    int shownAmount() const { return amount_; }

private:
    float read() const;
    float last_ = 0;
    int amount_ = 0;
    float age_ = -1;  // seconds since it popped; below 0: not shown
    sd::Vec2 rest_{0, 0};
    sd::Colour colour_;
    float shadowAlpha_ = 0;
};

}  // namespace game
