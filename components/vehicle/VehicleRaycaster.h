#pragma once
// The suspension's ray caster. Unlike Bullet's default one it ignores trigger volumes (a checkpoint's
// trigger box is not a road) and the vehicle's own chassis, and it reports static colliders that are
// plain collision objects as hits on a fixed body, since btRaycastVehicle expects a rigid body.
#include <btBulletDynamicsCommon.h>

namespace sd::vehicle {

class VehicleRaycaster : public btVehicleRaycaster {
public:
    VehicleRaycaster(btCollisionWorld* world, const btCollisionObject* chassis);
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

private:
    btCollisionWorld* world_;
    const btCollisionObject* chassis_;
    btRigidBody fixedGround_;
};

}  // namespace sd::vehicle
