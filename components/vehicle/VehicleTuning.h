#pragma once
// The handling of one vehicle, as scene data (the "tuning" field of VehicleController). Units are
// SI: kilograms, newtons, metres, metres per second, degrees. The defaults drive a small hatchback.
#include "engine/core/Fields.h"

namespace sd::vehicle {

struct VehicleTuning {
    float mass = 900;               // kg (also written to the object's RigidBody)
    float engineForce = 5200;       // N per driven wheel at full throttle
    float reverseForce = 2600;      // N per driven wheel in reverse
    float brakeForce = 90;          // Bullet brake impulse scale per wheel at full brake
    float topSpeed = 30;            // m/s forward; no engine force above it
    float reverseTopSpeed = 8;      // m/s backwards
    float steeringAngle = 32;       // degrees at full lock (low speed)
    float highSpeedSteering = 0.35f;  // fraction of full lock left at top speed
    float steeringSpeed = 4;        // full locks per second the wheels turn towards the input
    bool frontWheelDrive = false;   // false: rear-wheel drive; true: front
    bool allWheelDrive = false;     // overrides frontWheelDrive

    // Geometry, in the vehicle object's space (origin = centre of mass).
    float halfTrack = 0.8f;         // wheel centre distance from the centre line
    float frontAxle = 1.3f;         // +Z distance of the front axle
    float rearAxle = -1.25f;        // Z of the rear axle (negative: behind)
    float connectionHeight = 0.1f;  // Y of the suspension's top
    float wheelRadius = 0.38f;
    float wheelWidth = 0.28f;

    // Suspension and grip.
    float suspensionRestLength = 0.35f;
    float suspensionTravel = 0.25f;     // m each way
    float suspensionStiffness = 24;
    float suspensionCompression = 2.3f;  // damping while compressing
    float suspensionRelaxation = 3.2f;   // damping while extending
    float maxSuspensionForce = 20000;
    float wheelFriction = 2.2f;
    float rollInfluence = 0.05f;         // 0: roll forces act at the centre of mass (cannot tip)
    float downforce = 2.0f;              // N per (m/s)^2, keeps a fast car planted over bumps

    void describe(sd::Fields& f) {
        f.field("mass", mass);
        f.field("engineForce", engineForce);
        f.field("reverseForce", reverseForce);
        f.field("brakeForce", brakeForce);
        f.field("topSpeed", topSpeed);
        f.field("reverseTopSpeed", reverseTopSpeed);
        f.field("steeringAngle", steeringAngle);
        f.field("highSpeedSteering", highSpeedSteering);
        f.field("steeringSpeed", steeringSpeed);
        f.field("frontWheelDrive", frontWheelDrive);
        f.field("allWheelDrive", allWheelDrive);
        f.field("halfTrack", halfTrack);
        f.field("frontAxle", frontAxle);
        f.field("rearAxle", rearAxle);
        f.field("connectionHeight", connectionHeight);
        f.field("wheelRadius", wheelRadius);
        f.field("wheelWidth", wheelWidth);
        f.field("suspensionRestLength", suspensionRestLength);
        f.field("suspensionTravel", suspensionTravel);
        f.field("suspensionStiffness", suspensionStiffness);
        f.field("suspensionCompression", suspensionCompression);
        f.field("suspensionRelaxation", suspensionRelaxation);
        f.field("maxSuspensionForce", maxSuspensionForce);
        f.field("wheelFriction", wheelFriction);
        f.field("rollInfluence", rollInfluence);
        f.field("downforce", downforce);
    }
};

}  // namespace sd::vehicle
