#include "components/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "components/vehicle/AutopilotSwitch.h"
#include "components/vehicle/VehicleRaycaster.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace sd::vehicle {

SD_REGISTER_BEHAVIOUR(VehicleController);

struct VehicleController::Native {
    btDynamicsWorld* world = nullptr;
    btRigidBody* body = nullptr;
    std::unique_ptr<VehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;

    ~Native() {
        if (vehicle && world) world->removeAction(vehicle.get());
    }
};

namespace {
btVector3 bt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

// Wheel order everywhere: front left, front right, rear left, rear right.
constexpr int kWheels = 4;
bool isFront(int i) { return i < 2; }
}  // namespace

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() { dropVehicle(); }

void VehicleController::describe(sd::Fields& f) {
    f.field("tuning", tuning);
    f.field("keyboard", keyboard);
    f.field("gamepad", gamepad);
    f.field("touch", touch);
    f.field("autopilot", autopilot);
    f.field("accelerateButton", accelerateButton);
    f.field("brakeButton", brakeButton);
    f.field("leftButton", leftButton);
    f.field("rightButton", rightButton);
    f.field("autopilotTargets", autopilotTargets);
    f.field("wheels", wheels);
}

void VehicleController::wake() {
    // The handling data owns the mass; the body is made with it when it enters the world.
    if (RigidBody* rb = object().rigidBody()) rb->mass = tuning.mass;
    touch_.accelerateName = accelerateButton;
    touch_.brakeName = brakeButton;
    touch_.leftName = leftButton;
    touch_.rightName = rightButton;
}

void VehicleController::onDisable() {
    // Switched off: no engine force and no brake from now on; the suspension keeps working.
    last_ = {};
    setWheelForces(0, 0);
}

void VehicleController::onDestroy() { dropVehicle(); }

bool VehicleController::simulated() const { return native_ && native_->vehicle; }

void VehicleController::dropVehicle() {
    if (world_ && removedCallback_) world_->removeBodyRemovedCallback(removedCallback_);
    removedCallback_ = 0;
    world_ = nullptr;
    native_.reset();
}

void VehicleController::ensureVehicle() {
    PhysicsWorld& world = engine().physics();
    auto* body = static_cast<btRigidBody*>(world.nativeBody(object()));
    if (native_ && native_->body == body && world_ == &world) return;
    dropVehicle();
    if (!body) return;

    auto n = std::make_unique<Native>();
    n->world = static_cast<btDynamicsWorld*>(world.nativeWorld());
    n->body = body;
    n->tuning.m_suspensionStiffness = tuning.suspensionStiffness;
    n->tuning.m_suspensionCompression = tuning.suspensionCompression;
    n->tuning.m_suspensionDamping = tuning.suspensionRelaxation;
    n->tuning.m_maxSuspensionTravelCm = tuning.suspensionTravel * 100;
    n->tuning.m_frictionSlip = tuning.wheelFriction;
    n->tuning.m_maxSuspensionForce = tuning.maxSuspensionForce;
    n->raycaster = std::make_unique<VehicleRaycaster>(n->world, body);
    n->vehicle = std::make_unique<btRaycastVehicle>(n->tuning, body, n->raycaster.get());
    body->setActivationState(DISABLE_DEACTIVATION);
    // Fast cars over thin ramps: sweep the chassis so it never tunnels through in one step.
    body->setCcdMotionThreshold(0.3f);
    body->setCcdSweptSphereRadius(0.25f);
    n->vehicle->setCoordinateSystem(0, 1, 2);  // right X, up Y, forward Z

    const btVector3 down(0, -1, 0);
    const btVector3 axle(-1, 0, 0);  // with this axle a positive engine force drives along +Z
    const float x[kWheels] = {-tuning.halfTrack, tuning.halfTrack, -tuning.halfTrack, tuning.halfTrack};
    const float z[kWheels] = {tuning.frontAxle, tuning.frontAxle, tuning.rearAxle, tuning.rearAxle};
    for (int i = 0; i < kWheels; ++i) {
        btWheelInfo& w = n->vehicle->addWheel(btVector3(x[i], tuning.connectionHeight, z[i]), down, axle,
                                              tuning.suspensionRestLength, tuning.wheelRadius, n->tuning, isFront(i));
        w.m_rollInfluence = tuning.rollInfluence;
    }
    n->vehicle->resetSuspension();
    n->world->addAction(n->vehicle.get());
    native_ = std::move(n);
    world_ = &world;
    // The body leaves the world when the object is hidden or destroyed or the scene ends: take the
    // vehicle out of the world first.
    removedCallback_ = world.addBodyRemovedCallback(object(), [this] {
        removedCallback_ = 0;
        world_ = nullptr;
        native_.reset();
    });
}

bool VehicleController::drivenByAutopilot() const { return autopilot || AutopilotSwitch::isOn(engine()); }

VehicleCommand VehicleController::readInput() {
    if (override_) return override_->read(*this);
    if (touch && touch_.controlsHidden(*this)) return {};
    if (drivenByAutopilot()) return autopilot_.read(*this);
    // The player's devices together: per channel, the one pushed furthest wins.
    VehicleCommand c;
    auto merge = [&c](const VehicleCommand& d) {
        if (std::abs(d.throttle) > std::abs(c.throttle)) c.throttle = d.throttle;
        if (std::abs(d.steer) > std::abs(c.steer)) c.steer = d.steer;
        c.brake = std::max(c.brake, d.brake);
    };
    if (keyboard) merge(keyboard_.read(*this));
    if (gamepad) merge(gamepad_.read(*this));
    if (touch) merge(touch_.read(*this));
    return c;
}

void VehicleController::setWheelForces(float engineForce, float brake) {
    if (!simulated()) return;
    btRaycastVehicle& v = *native_->vehicle;
    for (int i = 0; i < v.getNumWheels(); ++i) {
        const bool driven = tuning.allWheelDrive || (tuning.frontWheelDrive ? isFront(i) : !isFront(i));
        v.applyEngineForce(driven ? engineForce : 0, i);
        v.setBrake(brake, i);
    }
}

void VehicleController::apply(const VehicleCommand& cmd) {
    last_ = cmd;
    const float v = forwardSpeed();
    const float throttle = std::clamp(cmd.throttle, -1.0f, 1.0f);
    float engineForce = 0;
    float brake = std::clamp(cmd.brake, 0.0f, 1.0f);
    if (throttle > 0) {
        if (v < -1) brake = std::max(brake, throttle);  // rolling back: forward means brake first
        else engineForce = throttle * tuning.engineForce * std::clamp((tuning.topSpeed - v) / (0.15f * tuning.topSpeed), 0.0f, 1.0f);
    } else if (throttle < 0) {
        if (v > 1) brake = std::max(brake, -throttle);  // rolling forward: back means brake first
        else engineForce = throttle * tuning.reverseForce * std::clamp((tuning.reverseTopSpeed + v) / 2.0f, 0.0f, 1.0f);
    }
    const int driven = tuning.allWheelDrive ? 4 : 2;
    engineForce *= 2.0f / float(driven);  // the same total push whichever wheels drive
    // Coasting: a little rolling resistance so the vehicle comes to rest.
    float brakeImpulse = brake > 0 ? brake * tuning.brakeForce : (throttle == 0 ? 0.02f * tuning.brakeForce : 0.0f);
    if (v > tuning.topSpeed + 0.5f) brakeImpulse = std::max(brakeImpulse, 0.1f * tuning.brakeForce);  // over the top (downhill, a boost)
    setWheelForces(engineForce, brakeImpulse);

    // Steering: less lock at speed, and the wheels turn at a finite rate.
    const float speedFraction = std::clamp(std::abs(v) / std::max(1.0f, tuning.topSpeed), 0.0f, 1.0f);
    const float lock = tuning.steeringAngle * math::lerp(1.0f, tuning.highSpeedSteering, speedFraction);
    const float target = std::clamp(cmd.steer, -1.0f, 1.0f) * lock;
    steering_ = math::moveTowards(steering_, target, tuning.steeringSpeed * tuning.steeringAngle * time().fixedDeltaTime());
    btRaycastVehicle& vehicle = *native_->vehicle;
    for (int i = 0; i < 2; ++i) vehicle.setSteeringValue(steering_ * math::kDeg2Rad, i);
    for (int i = 2; i < vehicle.getNumWheels(); ++i) vehicle.setSteeringValue(0, i);

    if (tuning.downforce > 0 && wheelsOnGround() > 0) {
        const btVector3 up = native_->body->getWorldTransform().getBasis().getColumn(1);
        native_->body->applyCentralForce(-up * (tuning.downforce * v * v));
    }
}

void VehicleController::fixedUpdate() {
    ensureVehicle();
    if (!simulated()) return;
    apply(readInput());
}

void VehicleController::update() {
    if (engine().options().headless || !simulated()) return;
    const btRaycastVehicle& v = *native_->vehicle;
    for (int i = 0; i < kWheels && i < int(wheels.size()) && i < v.getNumWheels(); ++i) {
        SceneObject* w = wheels[std::size_t(i)].get();
        if (!w) continue;
        const btWheelInfo& info = v.getWheelInfo(i);
        const btVector3& cp = info.m_chassisConnectionPointCS;
        w->transform().setLocalPosition(Vec3(cp.x(), cp.y() - info.m_raycastInfo.m_suspensionLength, cp.z()));
        w->transform().setLocalRotation(math::angleAxis(info.m_steering * math::kRad2Deg, math::kUp) *
                                        math::angleAxis(-info.m_rotation * math::kRad2Deg, math::kRight));
    }
}

Vec3 VehicleController::velocity() const {
    if (native_ && native_->body) return fromBt(native_->body->getLinearVelocity());
    const RigidBody* rb = object().rigidBody();
    return rb ? rb->velocity() : Vec3(0);
}

float VehicleController::forwardSpeed() const { return glm::dot(velocity(), transform().forward()); }
float VehicleController::speed() const { return math::magnitude(velocity()); }

int VehicleController::wheelsOnGround() const {
    if (!simulated()) return 0;
    int n = 0;
    for (int i = 0; i < native_->vehicle->getNumWheels(); ++i)
        if (native_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact) ++n;
    return n;
}

void VehicleController::resetTo(const Vec3& position, const Quat& rotation) {
    transform().setPosition(position);
    transform().setRotation(rotation);
    if (RigidBody* rb = object().rigidBody()) {
        rb->setVelocity(Vec3(0));
        rb->setAngularVelocity(Vec3(0));
    }
    steering_ = 0;
    autopilot_.reset();
    if (!simulated()) return;
    btRigidBody* body = native_->body;
    btTransform pose;
    pose.setOrigin(bt(position));
    pose.setRotation(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w));
    body->setWorldTransform(pose);
    if (body->getMotionState()) body->getMotionState()->setWorldTransform(pose);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->clearForces();
    btRaycastVehicle& v = *native_->vehicle;
    v.resetSuspension();
    for (int i = 0; i < v.getNumWheels(); ++i) {
        btWheelInfo& w = v.getWheelInfo(i);
        w.m_rotation = 0;
        w.m_deltaRotation = 0;
        w.m_steering = 0;
        w.m_engineForce = 0;
        w.m_brake = 0;
        v.updateWheelTransform(i, false);
    }
}

void VehicleController::resetUpright(float lift) {
    const Vec3 fwd = transform().forward();
    Vec3 flat(fwd.x, 0, fwd.z);
    if (math::magnitude(flat) < 1e-3f) flat = transform().up() * -1.0f, flat.y = 0;
    if (math::magnitude(flat) < 1e-3f) flat = math::kForward;
    resetTo(transform().position() + Vec3(0, lift, 0), math::lookRotation(math::normalized(flat), math::kUp));
}

}  // namespace sd::vehicle
