#pragma once
// What game code may ask of the scene's physics world: ray queries, the gravity, and rebuilding a
// mesh collider after its mesh was edited. The world itself (engine/physics/Physics.h) is the
// engine's; a behaviour reaches these through physics().
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace sd {

class SceneObject;

struct RaycastHit {
    ObjectRef object;  // the object whose collider was hit (a child part of a compound body too)
    ObjectRef body;    // the object owning the hit body (the RigidBody's object for a compound)
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
};

class PhysicsQueries {
public:
    // The nearest collider along the ray within maxDistance (triggers only when asked).
    virtual bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                         bool hitTriggers = false) const = 0;
    // The same ray, passing through the colliders of `ignore` and its descendants as if they were
    // not there (a vehicle's sensing rays, which start inside its own body): the first other
    // collider is reported, at its distance from `origin`.
    virtual bool raycastIgnoring(const SceneObject& ignore, const Vec3& origin, const Vec3& direction, float maxDistance,
                                 RaycastHit* hit, bool hitTriggers = false) const = 0;
    virtual Vec3 gravity() const = 0;
    // Whether the object is in the world now (active, with a collider or rigid body).
    virtual bool contains(const SceneObject& object) const = 0;
    virtual void rebuildCollider(SceneObject& object) = 0;  // mesh edited: rebuild its shape now

protected:
    ~PhysicsQueries() = default;
};

}  // namespace sd
