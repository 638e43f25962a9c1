#pragma once
// Records a level run into a Replay: observes the vehicle's commands and resets step by step (and
// rounds each command to the recording's resolution, so the run drives with what is kept), samples
// its pose every Replay::kPoseInterval steps, and is told each frame's game time, the checkpoints,
// the finish and the outcome by the level.
#include "components/replay/Replay.h"
#include "components/vehicle/VehicleController.h"
#include "components/vehicle/VehicleStepObserver.h"

namespace sd::replay {

class ReplayRecorder : public vehicle::VehicleStepObserver {
public:
    ~ReplayRecorder() override;
    // Starts a recording of this vehicle (the controller's observer until stop()).
    void begin(vehicle::VehicleController& vehicle, int level, int vehicleNumber, float fixedStep);
    void stop();
    bool recording() const { return vehicle_.get() != nullptr; }

    void frame(float gameSeconds);
    void checkpoint();
    void finish(const Vec3& position);
    void end(const std::string& outcome, int timeLeft, int score);
    bool ended() const { return !replay_.outcome.empty(); }

    // Game seconds of driving recorded so far (physics steps times the step).
    double stepTime() const { return double(replay_.commands.size()) * double(replay_.fixedStep); }
    const Replay& replay() const { return replay_; }
    Replay take();

    vehicle::VehicleCommand stepCommand(const vehicle::VehicleCommand& command) override;
    void vehicleReset(const Vec3& position, const Quat& rotation, bool keepVelocity) override;

private:
    Replay replay_;
    sd::BehaviourRef<vehicle::VehicleController> vehicle_;  // a handle: the vehicle may go first
};

}  // namespace sd::replay
