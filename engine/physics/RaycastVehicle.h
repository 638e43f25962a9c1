#pragma once
// A ray-cast vehicle: a dynamic rigid body carried by wheels that are rays with a spring and a
// damper each, pushed by engine force, held by brakes and steered per wheel. The world simulates it
// in its physics step; code holds it through a RaycastVehicle handle made by
// PhysicsWorld::createVehicle().
//
// Handles follow the rules of object handles: a world serial, an index and a generation. A vehicle
// ends when it is destroyed, when its chassis body leaves the world (the object hidden or
// destroyed, its RigidBody taken off) or when the world goes (the scene ends); from then on every
// handle to it reads as null and its calls do nothing. A chassis that enters the world again needs
// a new vehicle.
//
// Axes are the engine's: X right, Y up, Z forward, in the chassis object's space (its origin is the
// centre of mass). Each wheel's pose and contact are taken at the end of every physics step, so
// they read the same headless and in a window.
#include <cstdint>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace sd {

struct VehicleId {
    std::uint32_t world = 0;  // 0: the null handle
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool isNull() const { return world == 0; }
    friend bool operator==(const VehicleId&, const VehicleId&) = default;
};

struct WheelSettings {
    Vec3 connection{0, 0, 0};  // top of the suspension, in the chassis's space
    Vec3 direction{0, -1, 0};  // the way the suspension extends (down)
    Vec3 axle{-1, 0, 0};       // the wheel's axle; with (-1, 0, 0) a positive engine force drives along +Z
    float suspensionRestLength = 0.35f;  // m from the connection to the wheel's centre, unloaded
    float suspensionTravel = 0.25f;      // m the suspension may move each way from rest
    float suspensionStiffness = 24;      // spring rate per unit of chassis mass
    float compressionDamping = 2.3f;     // damper while the spring is compressing
    float relaxationDamping = 3.2f;      // damper while it extends again
    float maxSuspensionForce = 20000;    // N
    float radius = 0.38f;
    float width = 0.28f;          // not simulated (the wheel is a ray); kept for drawing and contact patches
    float friction = 2.2f;        // the tyre's grip: sideways and driving impulse limit per unit of load
    float rollInfluence = 0.05f;  // 0: side forces act at the centre of mass, so the chassis cannot tip
    bool front = false;           // a front wheel (steering is set per wheel all the same)

    friend bool operator==(const WheelSettings&, const WheelSettings&) = default;
};

struct VehicleSettings {
    std::vector<WheelSettings> wheels;
    // A fast chassis over thin ramps: swept (continuous collision) when it moves more than this in
    // one step, with a sphere of this radius, so it never passes through in one step. 0: never.
    float sweepThreshold = 0.3f;
    float sweepRadius = 0.25f;

    friend bool operator==(const VehicleSettings&, const VehicleSettings&) = default;
};

// One wheel at the end of the last physics step.
struct WheelState {
    // The wheel's pose with its steering and spin: in the world, and in the chassis's space (what a
    // wheel object parented to the chassis takes).
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 localPosition{0, 0, 0};
    Quat localRotation{1, 0, 0, 0};
    float steering = 0;  // radians about the suspension's up; positive turns the wheel's front to the right
    float spin = 0;      // radians rolled about the axle since the vehicle was made or reset; positive rolling forward

    float engineForce = 0;  // as last set
    float brake = 0;

    // The wheel's ray and the ground it rests on (contact fields are zero in the air).
    bool inContact = false;
    Vec3 contactPoint{0, 0, 0};
    Vec3 contactNormal{0, 0, 0};
    ObjectRef ground;             // the object whose collider it touches (a compound body's part)
    float suspensionLength = 0;   // m from the connection to the wheel's centre
    float compression = 0;        // rest length minus suspension length: positive when loaded
    float suspensionForce = 0;    // N the spring and damper push with
    float skid = 1;               // 1: the tyre grips; towards 0 as it slides (the friction limit was hit)
};

class PhysicsWorld;

// The handle. Cheap to copy; calls on a null or stale handle do nothing and reads give defaults.
class RaycastVehicle {
public:
    RaycastVehicle() = default;
    explicit RaycastVehicle(VehicleId id) : id_(id) {}

    VehicleId id() const { return id_; }
    bool exists() const;
    explicit operator bool() const { return exists(); }
    ObjectRef chassis() const;  // the object whose body it drives
    int wheelCount() const;

    // Per wheel, in the order of the settings; kept until set again.
    void setEngineForce(int wheel, float newtons) const;
    void setBrake(int wheel, float impulse) const;     // impulse scale per step, 0: free
    void setSteering(int wheel, float radians) const;  // positive to the right
    void setFriction(int wheel, float friction) const;  // the tyre's grip (WheelSettings::friction) from now on
    // Along the chassis's own down axis, at its centre of mass, for the next step only.
    void addDownforce(float newtons) const;

    // m/s along the chassis's forward axis (negative backwards), as the last step measured it.
    float speed() const;
    WheelState wheel(int index) const;
    int wheelsInContact() const;

    // Moves the chassis to the pose at rest, suspension at rest length, wheels unspun, forces,
    // brakes and steering cleared.
    void reset(const Vec3& position, const Quat& rotation) const;
    // Takes the vehicle out of the world (the body stays); every handle to it reads null.
    void destroy();

    bool operator==(const RaycastVehicle& other) const { return id_ == other.id_; }

private:
    VehicleId id_;
};

}  // namespace sd
