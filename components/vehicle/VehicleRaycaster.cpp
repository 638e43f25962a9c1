/*
 * Answers the wheel rays of Bullet's vehicle: the callback filters out what a wheel must not rest
 * on, and castRay() reports the closest remaining hit as a rigid body.
 */
#include "components/vehicle/VehicleRaycaster.h"

namespace sd::vehicle {

namespace {
struct SolidRayCallback : btCollisionWorld::ClosestRayResultCallback {
    SolidRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self_ || !o->hasContactResponse()) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* self_;
};
}  // namespace

// Zero mass makes fixedGround_ static, so wheel forces cannot move it.
VehicleRaycaster::VehicleRaycaster(btCollisionWorld* world, const btCollisionObject* chassis)
    : world_(world), chassis_(chassis), fixedGround_(0, nullptr, nullptr) {}

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    SolidRayCallback cb(from, to, chassis_);
    world_->rayTest(from, to, cb);
    // Null tells the vehicle that this wheel touches nothing; result stays unwritten.
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.safeNormalize();
    result.m_distFraction = cb.m_closestHitFraction;
    const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
    // upcast() gives null for a plain collision object, so fixedGround_ stands in; that pointer is
    // valid only while this caster lives.
    return const_cast<btRigidBody*>(body ? body : &fixedGround_);
}

}  // namespace sd::vehicle
