/*
 * Two cursors move forward through the recording: each read applies the resets due at the current
 * step, then returns one command and advances, so it must run once per physics step.
 */
#include "components/replay/ReplayInputSource.h"

#include "components/vehicle/VehicleController.h"

namespace sd::replay {

vehicle::VehicleCommand ReplayInputSource::read(vehicle::VehicleController& vehicle) {
    while (nextReset_ < replay_.resets.size() && replay_.resets[nextReset_].step <= step_) {
        const StepReset& r = replay_.resets[nextReset_++];
        // An entry out of step order is consumed without being applied.
        if (r.step < step_) continue;
        if (r.keepVelocity) vehicle.liftTo(r.position);
        else vehicle.resetTo(r.position, r.rotation);
    }
    if (step_ >= replay_.commands.size()) return {};
    return toCommand(replay_.commands[step_++]);
}

}  // namespace sd::replay
