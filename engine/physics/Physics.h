#pragma once
// The physics world: one per scene, simulating the objects' physics components
// (PhysicsComponents.h) and ray-cast vehicles (RaycastVehicle.h) with Bullet underneath, hidden in
// engine/physics's own sources. The engine steps the world at the fixed step from scaled time, then
// delivers trigger-enter and collision-enter events on the main thread, once per new contact pair.
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsQueries.h"

namespace sd {

class RaycastVehicle;
class SceneObject;
struct VehicleSettings;

// One raw event from a step: `a` and `b` started touching (trigger: either is a trigger).
// `a` and `b` are the objects whose colliders touched first (for a compound body, the child part
// hit); bodyA / bodyB own the bodies (the RigidBody's object; the same as a / b for a collider on
// the body's own object). One event per pair of bodies, in a fixed order (the order in which the
// bodies entered the world), so equal runs give equal event lists.
struct PhysicsEvent {
    ObjectRef a, b;
    ObjectRef bodyA, bodyB;
    bool trigger = false;
    Collision forA;  // collision data as seen by a (other = b)
    Collision forB;  // as seen by b (other = a)
};

// Opaque world: created by the engine for each scene. Game code sees only its PhysicsQueries.
class PhysicsWorld final : public PhysicsQueries {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Objects with a Collider and/or RigidBody enter the world while active in the hierarchy.
    // A collider on an object without a RigidBody joins the nearest ancestor's RigidBody as part
    // of a compound body; otherwise it is static (moved only by its transform, as kinematic).
    void add(SceneObject& object);
    void remove(SceneObject& object);
    bool contains(const SceneObject& object) const override;
    void rebuildCollider(SceneObject& object) override;  // mesh edited: rebuild its shape now

    // Step at the fixed step: reads transforms changed by code (teleport), steps, writes dynamic
    // bodies' poses back to their transforms, and collects new contacts. One Bullet step of exactly
    // dt per call (no sub-stepping, no interpolation), so equal inputs give bit-identical runs.
    // Objects destroyed or hidden without remove() are dropped here.
    void step(float dt);
    std::vector<PhysicsEvent> takeEvents();

    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                 bool hitTriggers = false) const override;
    bool raycastIgnoring(const SceneObject& ignore, const Vec3& origin, const Vec3& direction, float maxDistance,
                         RaycastHit* hit, bool hitTriggers = false) const override;
    void setGravity(const Vec3& g);
    Vec3 gravity() const override;

    // A ray-cast vehicle (engine/physics/RaycastVehicle.h) on the body of `chassis`, an object with a
    // RigidBody in this world; a null handle when it has none (hidden, not added yet) or when the
    // settings are bad (an error naming the object and the wheel, logged once per body).
    RaycastVehicle createVehicle(SceneObject& chassis, const VehicleSettings& settings);
    // Number of bodies in the world (tests, inspector).
    int bodyCount() const;

    struct Impl;

private:
    bool cast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit, bool hitTriggers,
              const SceneObject* ignore) const;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sd
