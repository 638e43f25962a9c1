#pragma once
// Private to engine/physics: the world's record of one body and its collider parts.
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/HeightField.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace sd::physics_detail {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 toVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

enum class Motion { Dynamic, Kinematic, Static };

// What a part's shape was built from; any change rebuilds it.
struct ShapeKey {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0, 0, 0};
    Vec3 size{0, 0, 0};
    float radius = 0;
    float height = 0;
    bool convex = false;
    bool hull = false;  // mesh as a convex hull (dynamic bodies) rather than triangles
    bool onRigidBody = false;  // part of a RigidBody's body (where a plane is refused)
    Vec3 scale{0, 0, 0};
    const Mesh* mesh = nullptr;  // compared only, never dereferenced later (the mesh may be gone)
    std::uint64_t meshVersion = 0;
    const HeightField* heights = nullptr;  // compared only (the part holds its own reference)
    bool operator==(const ShapeKey&) const = default;
};

// One collider of a body: the body owner's own, or a child's in a compound.
struct Part {
    ObjectRef object;
    ShapeKey key;
    std::unique_ptr<btCollisionShape> shape;
    // Triangle mesh storage referenced by a btBvhTriangleMeshShape.
    std::vector<float> vertexData;
    std::vector<int> indexData;
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    // Which edges of a triangle mesh lie inside its surface (not at its rim): contacts there take the
    // triangles' own normal, so a body sliding across the mesh meets no bump at every edge.
    std::unique_ptr<btTriangleInfoMap> edges;
    // A height field's heights, which its btHeightfieldTerrainShape reads in place.
    std::shared_ptr<const HeightField> heightData;
    bool convex = true;
    Vec3 relPosition{0, 0, 0};  // in the body's space, the collider centre included
    Quat relRotation{1, 0, 0, 0};
};

// Feeds a kinematic body its target pose; Bullet derives the body's velocity from the change.
struct FollowMotionState : btMotionState {
    btTransform target = btTransform::getIdentity();
    void getWorldTransform(btTransform& t) const override { t = target; }
    void setWorldTransform(const btTransform&) override {}
};

struct Body {
    ObjectRef owner;
    std::uint64_t serial = 0;  // order of entry; fixes the order of events
    bool hasRigidBody = false;
    Motion motion = Motion::Static;
    bool trigger = false;
    bool moved = false;  // a static collider that code has moved: kinematic from then on
    float mass = 0;      // the RigidBody::mass last applied
    bool useGravity = true;
    bool warnedMass = false;
    bool inWorld = false;
    bool compound = false;
    bool partsConvex = true;
    bool needsRebuild = false;
    bool dying = false;
    std::vector<std::unique_ptr<Part>> parts;
    std::vector<std::unique_ptr<Part>> retiredShapes;  // kept until the body's shape stops using them
    std::unique_ptr<btCollisionShape> ownShape;        // the compound (or empty shape), when used
    FollowMotionState motionState;
    std::unique_ptr<btRigidBody> rb;
    Vec3 lastPosition{0, 0, 0};  // the pose the world last read or wrote
    Quat lastRotation{1, 0, 0, 0};
    btVector3 preStepVelocity{0, 0, 0};
    int vehicles = 0;  // ray-cast vehicles on this chassis: while any, it never sleeps
    bool warnedVehicle = false;
};

// The object a hit on the body names: the part for a compound of convex parts (Bullet's child
// index), else the body's owner.
inline ObjectRef partHit(const Body& b, int childIndex) {
    if (b.compound && b.partsConvex && childIndex >= 0 && std::size_t(childIndex) < b.parts.size())
        return b.parts[std::size_t(childIndex)]->object;
    return b.owner;
}

}  // namespace sd::physics_detail
