#pragma once
// Drives a computer vehicle along a loop of waypoints without physics: speeds up by accel² per
// frame towards the current waypoint, turning smoothly to face it; a "signal" trigger (one at each
// waypoint) makes it slow down to a stop and aim for the next waypoint; three forward rays make it
// brake for anything tagged "Hardle" or "Truck" up to 8 units ahead.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "engine/physics/PhysicsQueries.h"

namespace game {

class WayPointsCSharp : public sd::Behaviour {
    SD_BEHAVIOUR(WayPointsCSharp)
public:
    static constexpr const char* kSignalTag = "signal";
    static constexpr const char* kHardleTag = "Hardle";
    static constexpr const char* kTruckTag = "Truck";
    static constexpr float kSenseRange = 8;

    struct Ray {
        sd::Vec3 origin{0, 0, 0};
        sd::Vec3 direction{0, 0, 1};
    };

    float accel = 0.8f;
    float inertia = 0.9f;
    float speedLimit = 10;
    float minSpeed = 1;
    float rotationDamping = 6;
    bool smoothRotation = true;
    sd::ObjectRef targetPoints;
    std::vector<sd::TransformRef> waypoints;
    float currentSpeed = 0;
    int functionState = 0;  // 0 accelerating, 1 slowing
    sd::TransformRef waypoint;
    int WPindexPointer = 0;
    sd::RaycastHit hit;  // the last sensing ray's result
    Ray myRay;

    void describe(sd::Fields& f) override;
    void start() override;
    void update() override;
    void onTriggerEnter(sd::SceneObject& other) override;

    // Fills `waypoints` (keeping its length) with the children of `targetPoints`, in order.
    void loadTargets();

    static void methods(sd::Methods<WayPointsCSharp>& m) { m.add("loadTargets", &WayPointsCSharp::loadTargets); }

private:
    void sense();
    void accelerate();
    void slow();
};

}  // namespace game
