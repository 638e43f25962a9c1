#pragma once
// Drives a vehicle from a recording: at each physics step the recorded command, after the resets
// recorded for that step. Past the end of the recording nobody drives.
#include "components/replay/Replay.h"
#include "components/vehicle/VehicleInputSource.h"

namespace sd::replay {

class ReplayInputSource : public vehicle::VehicleInputSource {
public:
    explicit ReplayInputSource(const Replay& replay) : replay_(replay) {}
    vehicle::VehicleCommand read(vehicle::VehicleController& vehicle) override;
    std::size_t step() const { return step_; }

private:
    const Replay& replay_;
    std::size_t step_ = 0;
    std::size_t nextReset_ = 0;
};

}  // namespace sd::replay
