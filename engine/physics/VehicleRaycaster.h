#pragma once
// Private to engine/physics: a vehicle's suspension rays. Unlike Bullet's default caster it ignores
// trigger volumes (a checkpoint's trigger box is not a road) and the vehicle's own chassis, and it
// reports static colliders that are plain collision objects as hits on a fixed body, since the
// vehicle expects a rigid body. It notes what each ray hit, so the world can name the ground object.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace sd::physics_detail {

class VehicleRaycaster : public btVehicleRaycaster {
public:
    struct Hit {
        btVector3 from;                     // the ray's start: the wheel's suspension top
        const btCollisionObject* object;    // what it hit
        int childIndex;                     // the hit child of a compound of convex parts, else -1
    };

    VehicleRaycaster(btCollisionWorld* world, const btCollisionObject* chassis);
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

    // The hits since the last clear, in the order the rays were cast.
    const std::vector<Hit>& hits() const { return hits_; }
    void clearHits() { hits_.clear(); }

private:
    btCollisionWorld* world_;
    const btCollisionObject* chassis_;
    btRigidBody fixedGround_;
    std::vector<Hit> hits_;
};

}  // namespace sd::physics_detail
