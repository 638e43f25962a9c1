#include "engine/physics/RaycastVehicle.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/physics/VehicleSet.h"

namespace sd {

using physics_detail::VehicleRecord;
using physics_detail::VehicleSet;

namespace {
VehicleRecord* record(VehicleId id) { return VehicleSet::resolve(id); }

// The vehicle when the wheel is one of its own.
btRaycastVehicle* vehicleWith(VehicleId id, int wheel) {
    VehicleRecord* r = record(id);
    return r && wheel >= 0 && wheel < r->vehicle->getNumWheels() ? r->vehicle.get() : nullptr;
}
}  // namespace

bool RaycastVehicle::exists() const { return record(id_) != nullptr; }

ObjectRef RaycastVehicle::chassis() const {
    const VehicleRecord* r = record(id_);
    return r ? r->chassis->owner : ObjectRef();
}

int RaycastVehicle::wheelCount() const {
    const VehicleRecord* r = record(id_);
    return r ? r->vehicle->getNumWheels() : 0;
}

void RaycastVehicle::setEngineForce(int wheel, float newtons) const {
    if (btRaycastVehicle* v = vehicleWith(id_, wheel)) v->applyEngineForce(newtons, wheel);
}

void RaycastVehicle::setBrake(int wheel, float impulse) const {
    if (btRaycastVehicle* v = vehicleWith(id_, wheel)) v->setBrake(impulse, wheel);
}

void RaycastVehicle::setSteering(int wheel, float radians) const {
    if (btRaycastVehicle* v = vehicleWith(id_, wheel)) v->setSteeringValue(radians, wheel);
}

void RaycastVehicle::addDownforce(float newtons) const {
    VehicleRecord* r = record(id_);
    if (!r) return;
    btRigidBody& body = *r->chassis->rb;
    const btVector3 up = body.getWorldTransform().getBasis().getColumn(1);
    body.applyCentralForce(-up * newtons);
}

float RaycastVehicle::speed() const {
    const VehicleRecord* r = record(id_);
    return r ? float(r->vehicle->getCurrentSpeedKmHour()) / 3.6f : 0.0f;
}

WheelState RaycastVehicle::wheel(int index) const {
    const VehicleRecord* r = record(id_);
    if (!r || index < 0 || std::size_t(index) >= r->wheels.size()) return {};
    return r->wheels[std::size_t(index)];
}

int RaycastVehicle::wheelsInContact() const {
    const VehicleRecord* r = record(id_);
    if (!r) return 0;
    return int(std::count_if(r->wheels.begin(), r->wheels.end(), [](const WheelState& w) { return w.inContact; }));
}

void RaycastVehicle::reset(const Vec3& position, const Quat& rotation) const {
    VehicleRecord* r = record(id_);
    if (!r) return;
    if (SceneObject* o = r->chassis->owner.get()) {
        o->transform().setPosition(position);
        o->transform().setRotation(rotation);
    }
    VehicleSet::reset(*r, position, rotation);
}

void RaycastVehicle::destroy() {
    if (VehicleSet* set = VehicleSet::setOf(id_)) set->destroy(id_);
    id_ = {};
}

}  // namespace sd
