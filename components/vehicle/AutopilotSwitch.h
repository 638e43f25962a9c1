#pragma once
// The engine-wide autopilot switch (script command `autopilot on|off`): while on, every vehicle
// controller drives itself with its autopilot, also in scenes loaded later.
#include "engine/core/Engine.h"

namespace sd::vehicle {

class AutopilotSwitch : public sd::EngineService {
public:
    explicit AutopilotSwitch(sd::Engine&) {}
    bool on = false;

    static bool isOn(const sd::Engine& engine) {
        const AutopilotSwitch* s = engine.findService<AutopilotSwitch>();
        return s && s->on;
    }
    static void set(sd::Engine& engine, bool value) { engine.service<AutopilotSwitch>().on = value; }
};

}  // namespace sd::vehicle
