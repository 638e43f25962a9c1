#pragma once
// The engine-wide autopilot switch (script command `autopilot on|off`): while on, every vehicle
// controller drives itself with its autopilot, also in scenes loaded later.
#include "engine/core/Services.h"

namespace sd::vehicle {

class AutopilotSwitch : public sd::EngineService {
public:
    explicit AutopilotSwitch(sd::Engine&) {}
    bool on = false;

    static bool isOn(const sd::Engine& engine);
    static void set(sd::Engine& engine, bool value);
};

}  // namespace sd::vehicle
