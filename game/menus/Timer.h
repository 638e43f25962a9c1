#pragma once
// A countdown kept in the save store: one second off per second of game time, so it goes on across
// scene loads and launches. At zero it re-arms to 600 seconds in memory and stops until restarted.
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class Timer : public sd::Behaviour {
    SD_BEHAVIOUR(Timer)
public:
    float trigerTimer = 600;
    bool triger = false;
    float remaningTime = 10;

    void describe(sd::Fields& f) override;
    void start() override;
    void update() override;
    void showCounter();

    static void methods(sd::Methods<Timer>& m) { m.add("showCounter", &Timer::showCounter); }

private:
    float nextUsage = 0;
    float delay = 1;
};

}  // namespace game
