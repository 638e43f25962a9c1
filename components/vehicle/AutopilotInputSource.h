#pragma once
// The autopilot: drives the vehicle through the same controls a player has. Where the scene shows a
// racing line (RacingLine) it drives that: steering for a point ahead on the line, at the speed the
// line asks for (a jump's exact speed, a loop flat out) and otherwise as fast as the turns ahead
// allow, braking in time for them. Without a line it heads for the nearest shown object carrying the
// first of its target tags that has one (the shown checkpoint, else the finish), slowing for turns
// it could not make at speed. Either way it waits out jumps with the wheels straight, backs off
// with opposite lock when it is stuck against something and puts the vehicle back on its wheels
// when it has rolled over. Stuck against something (a post beside the line, say),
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
    float braking = 6.0f;          // m/s^2 it counts on to slow down for what is ahead on the line
    float lineHorizon = 180;       // metres of line ahead it looks at for turns and speeds
    float stuckSpeed = 0.8f;       // m/s: below this with the throttle down counts as stuck
    float stuckTime = 1.2f;        // s before it backs off
    float reverseTime = 1.3f;      // s of backing off (the first time; longer on each retry)
    float escapeTime = 0.8f;       // s of driving straight on after backing off, before steering again
    float flippedTime = 1.5f;      // s on its side or roof before it resets

    VehicleCommand read(VehicleController& vehicle) override;

    // The object it is heading for (null when nothing is shown).
    SceneObject* target() const { return target_.get(); }
    // Forgets the target, its place on the line and the stuck / flipped timers.
    void reset();
    // Its place on the shown racing line (the index of the nearest point), or -1.
    int lineIndex() const { return lineIndex_; }

private:
    struct Aim {
        float steer = 0;    // -1..1
        float desired = 0;  // m/s
        bool flatOut = false;
        float bearing = 0;  // radians to what it steers for, positive right
        bool any = false;
    };
    SceneObject* findTarget(VehicleController& vehicle);
    Aim aimForTarget(VehicleController& vehicle);
    Aim aimAlongLine(VehicleController& vehicle, class RacingLine& line);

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
    int lineIndex_ = -1;
};

}  // namespace sd::vehicle
