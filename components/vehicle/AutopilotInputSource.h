#pragma once
// The autopilot: drives the vehicle through the same controls a player has. It heads for the nearest
// shown object carrying the first of its target tags that has one (the shown checkpoint, else the
// finish), slows down for turns it could not make at speed, waits out jumps with the wheels
// straight, backs off with opposite lock when it is stuck against something and puts the vehicle
// back on its wheels when it has rolled over. Stuck against something (a post beside the line, say),
// it backs off on full lock and drives on straight; stuck again, it tries the other side, backing
// off further each time.
#include <string>
#include <vector>

#include "components/vehicle/VehicleInputSource.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace sd {
class SceneObject;
}

namespace sd::vehicle {

class AutopilotInputSource : public VehicleInputSource {
public:
    float cruiseFraction = 0.9f;   // of the vehicle's top speed
    float minSpeed = 5;            // m/s: the slowest it takes a hairpin
    float lateralGrip = 6.5f;      // m/s^2 it trusts the tyres with in a turn
    float stuckSpeed = 0.8f;       // m/s: below this with the throttle down counts as stuck
    float stuckTime = 1.2f;        // s before it backs off
    float reverseTime = 1.3f;      // s of backing off (the first time; longer on each retry)
    float escapeTime = 0.8f;       // s of driving straight on after backing off, before steering again
    float flippedTime = 1.5f;      // s on its side or roof before it resets

    VehicleCommand read(VehicleController& vehicle) override;

    // The object it is heading for (null when nothing is shown).
    SceneObject* target() const { return target_.get(); }
    // Forgets the target and the stuck / flipped timers.
    void reset();

private:
    SceneObject* findTarget(VehicleController& vehicle);

    ObjectRef target_;
    std::string targetTag_;
    int rescanIn_ = 0;
    float stuckFor_ = 0;
    float reversingFor_ = 0;
    float escapingFor_ = 0;
    float movingFor_ = 0;  // s at speed since the last time it was stuck
    int attempts_ = 0;     // backing-off manoeuvres since it last got going
    float side_ = 1;       // the lock it backs off with: +1 right, -1 left
    float flippedFor_ = 0;
};

}  // namespace sd::vehicle
