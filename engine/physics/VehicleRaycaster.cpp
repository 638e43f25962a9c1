/*
 * Answers a wheel's suspension ray with the body it struck and keeps a record of each hit. The
 * callback rejects the chassis and objects without contact response before Bullet tests their
 * shapes, and remembers the struck compound child; castRay then copies the closest hit into
 * Bullet's result. Hit records pile up until the owner clears them.
 */
#include "engine/physics/VehicleRaycaster.h"

namespace sd::physics_detail {

namespace {
struct SolidRayCallback : btCollisionWorld::ClosestRayResultCallback {
    SolidRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self_ || !o->hasContactResponse()) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Only closer hits arrive here, so the last one is the result. Inside a compound of convex
        // children Bullet reports the child index this way.
        childIndex = (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1) ? r.m_localShapeInfo->m_triangleIndex : -1;
        // The base call lowers the closest fraction to this hit's, which is what makes Bullet drop
        // farther candidates afterwards.
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const btCollisionObject* self_;
    int childIndex = -1;
};
}  // namespace

VehicleRaycaster::VehicleRaycaster(btCollisionWorld* world, const btCollisionObject* chassis)
    : world_(world), chassis_(chassis), fixedGround_(0, nullptr, nullptr) {}

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    SolidRayCallback cb(from, to, chassis_);
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.safeNormalize();
    result.m_distFraction = cb.m_closestHitFraction;
    hits_.push_back({from, cb.m_collisionObject, cb.childIndex});
    const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
    return const_cast<btRigidBody*>(body ? body : &fixedGround_);
}

}  // namespace sd::physics_detail
