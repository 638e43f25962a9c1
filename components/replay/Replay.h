#pragma once
// One level run kept as what drove it: the level and vehicle, the physics step it ran at, the game
// time of every frame, the vehicle's command at every physics step it was driven (kept at the
// resolution the run itself used, so playing it again gives the same run to the bit), the moments
// the vehicle was put back on its wheels, and a sampled pose track for drawing the run as a ghost
// without simulating it. The outcome is what the run ended with.
#include <cstdint>
#include <string>
#include <vector>

#include "components/vehicle/VehicleCommand.h"
#include "engine/core/Math.h"

namespace sd::replay {

// A command at the resolution a recording keeps: each channel in 1/127 steps. A recorded run
// drives with these values, so its replay drives with exactly the same ones.
struct StepCommand {
    std::int8_t throttle = 0;
    std::int8_t steer = 0;
    std::int8_t brake = 0;

    friend bool operator==(const StepCommand&, const StepCommand&) = default;
};

StepCommand quantize(const vehicle::VehicleCommand& c);
vehicle::VehicleCommand toCommand(const StepCommand& c);

// The vehicle moved by a reset just before the command `step` was read (or while it was read).
struct StepReset {
    std::uint32_t step = 0;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    bool keepVelocity = false;  // only the position was set (a lift), the motion kept

    friend bool operator==(const StepReset&, const StepReset&) = default;
};

// The vehicle's pose at a sampled step, as the ghost draws it.
struct PoseSample {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
};

struct Replay {
    static constexpr std::uint32_t kPoseInterval = 10;  // physics steps between pose samples

    int level = 0;    // 1-based, as the save store counts them
    int vehicle = 0;  // 1-based
    float fixedStep = 0.02f;
    std::vector<float> frames;          // game seconds of each frame of the run, from its first
    std::vector<StepCommand> commands;  // one per physics step the vehicle was driven
    std::vector<StepReset> resets;
    std::vector<PoseSample> poses;      // at commands 0, kPoseInterval, 2 * kPoseInterval...
    std::vector<float> checkpoints;     // game seconds into the run at each checkpoint passed
    // The outcome.
    std::string outcome;                // "LevelComplete", "Crash", "TimeUp" (empty: unfinished)
    int timeLeft = 0;                   // "Time": whole seconds left
    int score = 0;
    bool finished = false;              // the finish was reached
    Vec3 finishPosition{0, 0, 0};       // the vehicle where it met the finish
    float finishTime = 0;               // game seconds into the run when it met the finish

    bool completed() const { return outcome == "LevelComplete"; }
    // Game seconds of driving the recording covers.
    double duration() const;
    // The ghost's pose `seconds` into the run (between samples, interpolated); false before any.
    bool poseAt(double seconds, PoseSample& out) const;
};

}  // namespace sd::replay
