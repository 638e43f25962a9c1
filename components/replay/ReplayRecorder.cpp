/*
 * Builds a recording whose clock is the number of commands kept: times, pose samples and reset
 * positions all derive from that count. begin attaches to a vehicle, the callbacks fill the
 * recording, end closes it by setting the outcome, and take detaches and hands it over.
 */
#include "components/replay/ReplayRecorder.h"

#include "components/vehicle/VehicleController.h"

namespace sd::replay {

ReplayRecorder::~ReplayRecorder() { stop(); }

void ReplayRecorder::begin(vehicle::VehicleController& vehicle, int level, int vehicleNumber, float fixedStep) {
    stop();
    replay_ = Replay{};
    replay_.level = level;
    replay_.vehicle = vehicleNumber;
    replay_.fixedStep = fixedStep;
    vehicle_ = &vehicle;
    vehicle.setStepObserver(this);
}

void ReplayRecorder::stop() {
    // The vehicle may already be gone, so the handle is checked before detaching.
    if (vehicle::VehicleController* v = vehicle_.get()) v->setStepObserver(nullptr);
    vehicle_.reset();
}

void ReplayRecorder::frame(float gameSeconds) {
    if (recording() && !ended()) replay_.frames.push_back(gameSeconds);
}

void ReplayRecorder::checkpoint() {
    if (recording() && !ended()) replay_.checkpoints.push_back(float(stepTime()));
}

void ReplayRecorder::finish(const Vec3& position) {
    if (!recording() || ended() || replay_.finished) return;
    replay_.finished = true;
    replay_.finishPosition = position;
    replay_.finishTime = float(stepTime());
}

void ReplayRecorder::end(const std::string& outcome, int timeLeft, int score) {
    // The first outcome stands; once it is not empty, ended() makes later calls do nothing.
    if (!recording() || ended()) return;
    replay_.outcome = outcome;
    replay_.timeLeft = timeLeft;
    replay_.score = score;
}

Replay ReplayRecorder::take() {
    stop();
    Replay r = std::move(replay_);
    replay_ = Replay{};
    return r;
}

vehicle::VehicleCommand ReplayRecorder::stepCommand(const vehicle::VehicleCommand& command) {
    const StepCommand kept = quantize(command);
    // After the end the vehicle still drives with rounded commands, but nothing more is kept.
    if (ended()) return toCommand(kept);
    // Tested before the push, so pose k is the vehicle's state before command k * kPoseInterval,
    // starting with command 0.
    if (const vehicle::VehicleController* v = vehicle_.get(); v && replay_.commands.size() % Replay::kPoseInterval == 0)
        replay_.poses.push_back({v->transform().position(), v->transform().rotation()});
    replay_.commands.push_back(kept);
    return toCommand(kept);
}

void ReplayRecorder::vehicleReset(const Vec3& position, const Quat& rotation, bool keepVelocity) {
    if (ended()) return;
    // The count is the index of the next command: after 40 commands (0 to 39) a reset is stored as
    // step 40.
    replay_.resets.push_back({std::uint32_t(replay_.commands.size()), position, rotation, keepVelocity});
}

}  // namespace sd::replay
