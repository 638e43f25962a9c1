#pragma once
// The physics world: one per scene, simulating the objects' physics components
// (PhysicsComponents.h) with Bullet underneath, hidden in PhysicsWorld.cpp. The engine steps the
// world at the fixed step from scaled time, then delivers trigger-enter and collision-enter events
// on the main thread, once per new contact pair.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsQueries.h"

namespace sd {

class SceneObject;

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

    // For the vehicle component: the native world (a btDiscreteDynamicsWorld*), and the native body of
    // an object that has a RigidBody in this world (a btRigidBody*), or null.
    void* nativeWorld() const;
    void* nativeBody(const SceneObject& object) const;

    // Called just before the native body of `object` leaves the world (remove(), the object hidden
    // or destroyed, the world itself going away), so a vehicle can take its btActionInterface out
    // of the world first. The btRigidBody stays the same object while its shape is rebuilt or its
    // kinematic flag changes; those do not call back. Returns an id for
    // removeBodyRemovedCallback (0 when the object has no RigidBody body in this world). After the
    // call the callback is forgotten; a body that enters again needs a new one (poll nativeBody()).
    int addBodyRemovedCallback(const SceneObject& object, std::function<void()> callback);
    void removeBodyRemovedCallback(int id);
    // Number of bodies in the world (tests, inspector).
    int bodyCount() const;

    struct Impl;

private:
    bool cast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit, bool hitTriggers,
              const SceneObject* ignore) const;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sd
