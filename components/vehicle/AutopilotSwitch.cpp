/*
 * Keeps the flag in an engine service; reading only looks the service up, so one never created
 * counts as off.
 */
#include "components/vehicle/AutopilotSwitch.h"

#include "engine/core/Engine.h"

namespace sd::vehicle {

bool AutopilotSwitch::isOn(const sd::Engine& engine) {
    const AutopilotSwitch* s = engine.findService<AutopilotSwitch>();
    return s && s->on;
}

void AutopilotSwitch::set(sd::Engine& engine, bool value) { engine.service<AutopilotSwitch>().on = value; }

}  // namespace sd::vehicle
