#pragma once
// The physics components of a scene object: its collider and rigid body, and what a behaviour
// receives when its object collides. The world that simulates them is engine/physics/Physics.h.
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace sd {

class Mesh;
struct HeightField;

// HeightField: a landscape's ground from a grid of heights (engine/core/HeightField.h), set by code
// in `heightField`, like a mesh collider's mesh; the grid's corner is at `center` in the object's
// space. Static colliders only.
// Plane: the ground as an infinite half-space. Its surface is the object's local XZ plane through
// `center`, facing the object's local +Y; everything below is solid, so a small fast body pressed
// into it is pushed back out however deep it got in one step (a triangle plane has no thickness and
// lets it through). Static colliders only: a plane on a RigidBody's body is refused with an error.
enum class ColliderShape { Box, Sphere, Capsule, Mesh, Plane, HeightField };
inline constexpr const char* kColliderShapeNames[] = {"Box", "Sphere", "Capsule", "Mesh", "Plane", "HeightField"};

// Collider and rigid-body settings list their fields once, in describe() (engine/core/Fields.h; a
// template, so this header needs no Fields.h): scene files, copies of objects and the inspector all go
// through it.

struct Collider {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0, 0, 0};     // offset in the object's space
    Vec3 size{1, 1, 1};       // box
    float radius = 0.5f;      // sphere, capsule
    float height = 2.0f;      // capsule, along Y
    bool isTrigger = false;
    float friction = 0.6f;
    float restitution = 0.0f;
    // Mesh collider: the mesh of the object's MeshFilter (or this one when set). Rebuilt when the
    // mesh's version changes (the dent model) on the next physics step, or at once via
    // PhysicsWorld::rebuildCollider(). Static and kinematic bodies collide with the exact triangles;
    // a dynamic body (or `convex`) uses the convex hull of the vertices, since moving triangle
    // soups are slow and unstable and a hull is what a car body needs.
    std::shared_ptr<Mesh> mesh;
    bool convex = false;
    // Height-field collider: the heights (never changed once given; give a new one to change them).
    std::shared_ptr<const HeightField> heightField;

    // `mesh` and `heightField` are set by code, never by scene data (a scene gives the object a "mesh").
    template <class F>
    void describe(F& f) {
        f.field("shape", shape, kColliderShapeNames);
        f.field("center", center);
        f.field("size", size);
        f.field("radius", radius);
        f.field("height", height);
        f.field("isTrigger", isTrigger);
        f.field("friction", friction);
        f.field("restitution", restitution);
        f.field("convex", convex);
    }
};

// What scene data sets on a rigid body. Changes are picked up at the next physics step (a kinematic
// prop can be released to physics by clearing isKinematic).
struct RigidBodySettings {
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0;
    float angularDrag = 0.05f;

    template <class F>
    void describe(F& f) {
        f.field("mass", mass);
        f.field("isKinematic", isKinematic);
        f.field("useGravity", useGravity);
        f.field("drag", drag);
        f.field("angularDrag", angularDrag);
    }
};

// A body simulated by the world. The centre of mass is the object's origin.
class RigidBody : public RigidBodySettings {
public:
    RigidBody() = default;
    // A copy (instantiate) carries the settings and pending values, never the world link.
    RigidBody(const RigidBody& other);
    RigidBody& operator=(const RigidBody& other);

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& v);
    void addForce(const Vec3& force);           // newtons, world space, applied at the next step
    void addImpulse(const Vec3& impulse);
    void addTorque(const Vec3& torque);
    void wakeUp();
    // The engine's opaque link to the physics world's body (null while the object is outside a world).
    void* native = nullptr;

private:
    // Values set (and forces added) before the body enters its world are kept here and applied when
    // it enters. A body that leaves its world (hidden) comes back at rest unless set again.
    Vec3 pendingVelocity_{0, 0, 0};
    Vec3 pendingAngular_{0, 0, 0};
    Vec3 pendingForce_{0, 0, 0};
    Vec3 pendingTorque_{0, 0, 0};
    Vec3 pendingImpulse_{0, 0, 0};
    friend class PhysicsWorld;
};

struct ContactPoint {
    Vec3 point;
    Vec3 normal;  // pointing from the other object toward this one
    float separation = 0;
};

// What a behaviour receives in its collision-enter step.
struct Collision {
    ObjectRef other;                    // the object hit (whose collider was touched)
    std::vector<ContactPoint> contacts; // first manifold's points; contacts[0] is the first contact
    Vec3 relativeVelocity{0, 0, 0};     // this body's velocity minus the other's, at first contact
};

}  // namespace sd
