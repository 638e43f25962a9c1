/*
 * Each call on the handle resolves its id to a vehicle record again, so a vehicle that has ended
 * is noticed at the next call, which then returns a default or does nothing. Wheel setters write
 * straight into Bullet's wheel data, where the values wait for the physics step. Per-wheel reads
 * come from the states stored in the record, so a new steering angle does not show there at once.
 */
#include "engine/physics/RaycastVehicle.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/physics/VehicleSet.h"

namespace sd {

using physics_detail::VehicleRecord;
using physics_detail::VehicleSet;

namespace {
VehicleRecord* record(VehicleId id) { return VehicleSet::resolve(id); }

// The wheel of a live vehicle, set directly as the vehicle's own setters do (every step calls these).
btWheelInfo* wheelOf(VehicleId id, int wheel) {
    // The null test must come first, as the wheel count is read through the record. With four
    // wheels, indices -1 and 4 both give null.
    VehicleRecord* r = record(id);
    return r && wheel >= 0 && wheel < r->vehicle->getNumWheels() ? &r->vehicle->m_wheelInfo[wheel] : nullptr;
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
    if (btWheelInfo* w = wheelOf(id_, wheel)) w->m_engineForce = newtons;
}

void RaycastVehicle::setBrake(int wheel, float impulse) const {
    if (btWheelInfo* w = wheelOf(id_, wheel)) w->m_brake = impulse;
}

void RaycastVehicle::setSteering(int wheel, float radians) const {
    if (btWheelInfo* w = wheelOf(id_, wheel)) w->m_steering = radians;
}

void RaycastVehicle::setFriction(int wheel, float friction) const {
    // A negative grip is raised to zero: -0.5 is stored as 0.
    if (btWheelInfo* w = wheelOf(id_, wheel)) w->m_frictionSlip = std::max(friction, 0.0f);
}

void RaycastVehicle::addDownforce(float newtons) const {
    VehicleRecord* r = record(id_);
    if (!r) return;
    btRigidBody& body = *r->chassis->rb;
    // Column 1 of the basis is the chassis's Y axis in world space, so the push tilts with the
    // chassis.
    const btVector3 up = body.getWorldTransform().getBasis().getColumn(1);
    body.applyCentralForce(-up * newtons);
}

float RaycastVehicle::speed() const {
    const VehicleRecord* r = record(id_);
    // Bullet reports km/h: 36 becomes 10 m/s.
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
    // The owner reference can be null; the simulation is still reset below.
    if (SceneObject* o = r->chassis->owner.get()) {
        o->transform().setPosition(position);
        o->transform().setRotation(rotation);
    }
    VehicleSet::reset(*r, position, rotation);
}

void RaycastVehicle::destroy() {
    // Only this handle's id is cleared; copies keep theirs and depend on it no longer resolving.
    if (VehicleSet* set = VehicleSet::setOf(id_)) set->destroy(id_);
    id_ = {};
}

}  // namespace sd
