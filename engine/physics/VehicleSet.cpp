/*
 * Runs ray-cast vehicles as Bullet actions on chassis bodies and, after each step, copies their
 * wheels into plain state. Settings are checked separately, and create relies on that having been
 * done. A chassis counts its vehicles, so its sleep and sweep settings are given back when the
 * count reaches zero. Each reading pairs wheels with the raycaster's recorded hits and then clears
 * them, so afterStep has to follow every step.
 */
#include "engine/physics/VehicleSet.h"

#include <cmath>

#include "engine/core/SceneObject.h"

namespace sd::physics_detail {

namespace {

bool finite(float f) { return std::isfinite(f); }
bool finite(const Vec3& v) { return finite(v.x) && finite(v.y) && finite(v.z); }

// Finiteness is tested first because a NaN would slip through the "less than zero" tests, every
// comparison with it being false.
std::string wheelProblem(const WheelSettings& w) {
    const float numbers[] = {w.suspensionRestLength, w.suspensionTravel, w.suspensionStiffness,  w.compressionDamping,
                             w.relaxationDamping,    w.maxSuspensionForce, w.radius,             w.width,
                             w.friction,             w.rollInfluence};
    for (float f : numbers)
        if (!finite(f)) return "has a non-finite setting";
    if (!finite(w.connection) || !finite(w.direction) || !finite(w.axle)) return "has a non-finite connection, direction or axle";
    if (!(w.radius > 0)) return "radius must be above 0";
    if (w.suspensionRestLength < 0 || w.suspensionTravel < 0) return "suspension rest length and travel must not be negative";
    if (w.suspensionStiffness < 0 || w.compressionDamping < 0 || w.relaxationDamping < 0 || w.maxSuspensionForce < 0 ||
        w.friction < 0)
        return "suspension stiffness, damping, force and friction must not be negative";
    // Must come before the next test: normalising a zero vector would divide by zero.
    if (glm::length(w.direction) < 1e-6f || glm::length(w.axle) < 1e-6f) return "direction and axle must not be zero";
    // The cross product of two unit vectors is as long as the sine of their angle: 1 when
    // perpendicular, and below 0.001 within about 0.06 degrees of parallel. Parallel axes would
    // leave wheelFrame no forward direction.
    if (glm::length(glm::cross(glm::normalize(w.direction), glm::normalize(w.axle))) < 1e-3f)
        return "axle must be across the suspension's direction";
    return "";
}

// The wheel's axes in the chassis's space, as the vehicle turns it: X along the axle's opposite,
// Y up (against the suspension's direction), Z forward.
Quat wheelFrame(const btWheelInfo& w) {
    // With direction (0,-1,0) and axle (-1,0,0), up is (0,1,0), forward is (0,0,1) and X is
    // (1,0,0), so the frame is the identity.
    const btVector3 up = -w.m_wheelDirectionCS;
    const btVector3 forward = up.cross(w.m_wheelAxleCS).normalized();
    return glm::quat_cast(glm::mat3(-toVec(w.m_wheelAxleCS), toVec(up), toVec(forward)));
}

}  // namespace

std::string vehicleSettingsProblem(const VehicleSettings& settings) {
    if (settings.wheels.empty()) return "a vehicle needs at least one wheel";
    if (!finite(settings.sweepThreshold) || !finite(settings.sweepRadius) || settings.sweepThreshold < 0 ||
        settings.sweepRadius < 0)
        return "sweep threshold and radius must be finite and not negative";
    // The first failing wheel ends the search; wheels are counted from 1 in the message.
    for (std::size_t i = 0; i < settings.wheels.size(); ++i)
        if (std::string why = wheelProblem(settings.wheels[i]); !why.empty()) return "wheel " + std::to_string(i + 1) + " " + why;
    return "";
}

// The serial goes into every id this set hands out, and is how resolve gets from an id back to the
// set.
VehicleSet::VehicleSet(btDiscreteDynamicsWorld& world) : world_(world), serial_(live().add(this)) {}

VehicleSet::~VehicleSet() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_.at(i)) release(i);
    live().remove(serial_);
}

// The chassis must outlive the vehicle or be announced through chassisLeaving, since the record
// keeps a plain pointer to it.
VehicleId VehicleSet::create(Body& chassis, const VehicleSettings& settings) {
    btRigidBody* body = chassis.rb.get();
    auto r = std::make_unique<VehicleRecord>();
    r->chassis = &chassis;
    r->raycaster = std::make_unique<VehicleRaycaster>(&world_, body);
    btRaycastVehicle::btVehicleTuning first;
    auto tuningOf = [](const WheelSettings& w) {
        btRaycastVehicle::btVehicleTuning t;
        t.m_suspensionStiffness = w.suspensionStiffness;
        t.m_suspensionCompression = w.compressionDamping;
        t.m_suspensionDamping = w.relaxationDamping;
        // Bullet takes the travel in centimetres: 0.25 becomes 25.
        t.m_maxSuspensionTravelCm = w.suspensionTravel * 100;
        t.m_frictionSlip = w.friction;
        t.m_maxSuspensionForce = w.maxSuspensionForce;
        return t;
    };
    if (!settings.wheels.empty()) first = tuningOf(settings.wheels[0]);
    r->vehicle = std::make_unique<btRaycastVehicle>(first, body, r->raycaster.get());
    // The vehicle's impulses do not wake a sleeping body, so a parked car that fell asleep would
    // ignore its engine.
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setCcdMotionThreshold(settings.sweepThreshold);
    body->setCcdSweptSphereRadius(settings.sweepRadius);
    r->vehicle->setCoordinateSystem(0, 1, 2);  // right X, up Y, forward Z
    for (const WheelSettings& s : settings.wheels) {
        // The reference points into Bullet's growing wheel array, so it is good only until the
        // next addWheel.
        btWheelInfo& w = r->vehicle->addWheel(toBt(s.connection), toBt(glm::normalize(s.direction)), toBt(glm::normalize(s.axle)),
                                              s.suspensionRestLength, s.radius, tuningOf(s), s.front);
        w.m_rollInfluence = s.rollInfluence;
        // Set by every step before use; given values so that a read before the first step is sane.
        w.m_skidInfo = 1;
        w.m_wheelsSuspensionForce = 0;
        r->turns.push_back({wheelFrame(w)});
    }
    // Puts each suspension at its rest length, so the states taken below show a sensible pose
    // before any step has run.
    r->vehicle->resetSuspension();
    world_.addAction(r->vehicle.get());
    ++chassis.vehicles;
    r->wheels.resize(settings.wheels.size());
    takeWheelStates(*r);

    const std::uint32_t index = slots_.claim();
    slots_.fill(index, std::move(r));
    return VehicleId{serial_, index, slots_.generation(index)};
}

void VehicleSet::release(std::uint32_t index) {
    // Held in a local so that the vehicle still exists while the world drops its action; it is
    // destroyed on return.
    const std::unique_ptr<VehicleRecord> r = slots_.release(index);
    world_.removeAction(r->vehicle.get());
    Body& chassis = *r->chassis;
    // With two vehicles on one chassis, the first release takes the count from 2 to 1 and leaves
    // the body's settings for the other. A dying chassis is not touched.
    if (--chassis.vehicles == 0 && !chassis.dying) {
        // Back to a plain body: it may sleep again and is no longer swept.
        btRigidBody& body = *chassis.rb;
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
        // Forced, because plain setActivationState does not leave DISABLE_DEACTIVATION.
        if (chassis.motion == Motion::Dynamic) body.forceActivationState(ACTIVE_TAG);
    }
}

// An id from another world or an earlier use of the slot finds nothing, and the call does nothing.
void VehicleSet::destroy(VehicleId id) {
    if (find(id)) release(id.index);
}

// One chassis may carry several vehicles, so the scan goes on after a match.
void VehicleSet::chassisLeaving(const Body& chassis) {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        if (slots_.at(i) && slots_.at(i)->chassis == &chassis) release(i);
}

void VehicleSet::afterStep() {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (VehicleRecord* r = slots_.at(i)) takeWheelStates(*r);
}

// Places the chassis at rest in the new pose and clears wheel motion and controls, so steering,
// engine force and brake have to be set again afterwards.
void VehicleSet::reset(VehicleRecord& r, const Vec3& position, const Quat& rotation) {
    btRigidBody& body = *r.chassis->rb;
    btTransform pose;
    pose.setOrigin(toBt(position));
    pose.setRotation(toBt(rotation));
    body.setWorldTransform(pose);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    btRaycastVehicle& v = *r.vehicle;
    v.resetSuspension();
    for (int i = 0; i < v.getNumWheels(); ++i) {
        btWheelInfo& w = v.getWheelInfo(i);
        w.m_rotation = 0;
        w.m_deltaRotation = 0;
        w.m_steering = 0;
        w.m_engineForce = 0;
        w.m_brake = 0;
        w.m_skidInfo = 1;
        w.m_wheelsSuspensionForce = 0;
        // Recomputes the wheel from the chassis's new pose and clears its contact flag, so no
        // wheel reports old ground. False means the body's own transform, not the motion state's
        // interpolated one.
        v.updateWheelTransform(i, false);
    }
    r.raycaster->clearHits();
    takeWheelStates(r);
}

// Works in chassis space first, then carries the result into the world with the chassis's pose.
// Wheels without contact get a zero point and normal and no ground.
void VehicleSet::takeWheelStates(VehicleRecord& r) {
    const btRaycastVehicle& v = *r.vehicle;  // its wheels read directly: this runs every step
    const btTransform& chassisPose = r.chassis->rb->getWorldTransform();
    const Vec3 origin = toVec(chassisPose.getOrigin());
    const Quat turn = toQuat(chassisPose.getRotation());
    for (int i = 0; i < v.getNumWheels() && std::size_t(i) < r.wheels.size(); ++i) {
        const btWheelInfo& w = v.m_wheelInfo[i];
        const btWheelInfo::RaycastInfo& ray = w.m_raycastInfo;
        WheelState& s = r.wheels[std::size_t(i)];
        VehicleRecord::Turns& t = r.turns[std::size_t(i)];
        // The steering turn is reworked only when the angle changes. The cache starts at angle 0
        // with the identity, which already agree.
        if (w.m_steering != t.steering) {
            t.steering = w.m_steering;
            t.steer = glm::angleAxis(t.steering, -toVec(w.m_wheelDirectionCS));
        }
        // Spun about the axle, then steered about the suspension: the order the vehicle turns it in.
        s.localPosition = toVec(w.m_chassisConnectionPointCS + w.m_wheelDirectionCS * ray.m_suspensionLength);
        // Turning by minus the rotation about the axle is turning by plus the rotation about the
        // frame's X, which is the axle's opposite.
        s.localRotation = t.steer * glm::angleAxis(float(-w.m_rotation), toVec(w.m_wheelAxleCS)) * t.frame;
        s.position = origin + turn * s.localPosition;
        s.rotation = turn * s.localRotation;
        s.steering = w.m_steering;
        s.spin = w.m_rotation;

        s.inContact = ray.m_isInContact;
        s.suspensionLength = ray.m_suspensionLength;
        // A rest length of 0.5 and a present length of 0.3 give 0.2. With no ground under it
        // Bullet sets the wheel to its rest length, giving 0.
        s.compression = w.getSuspensionRestLength() - ray.m_suspensionLength;
        s.suspensionForce = w.m_wheelsSuspensionForce;
        s.skid = w.m_skidInfo;
        s.contactPoint = s.inContact ? toVec(ray.m_contactPointWS) : Vec3(0);
        s.contactNormal = s.inContact ? toVec(ray.m_contactNormalWS) : Vec3(0);
        s.ground = ObjectRef();
        if (!s.inContact) continue;
        for (const VehicleRaycaster::Hit& hit : r.raycaster->hits())
            if (hit.from == ray.m_hardPointWS) {
                // An object without a user pointer still counts as contact, but leaves the ground
                // reference empty.
                if (const auto* b = static_cast<const Body*>(hit.object->getUserPointer())) s.ground = partHit(*b, hit.childIndex);
                break;
            }
    }
    // Left in place, these hits would pile up and could be matched to a wheel in a later step.
    r.raycaster->clearHits();
}

}  // namespace sd::physics_detail
