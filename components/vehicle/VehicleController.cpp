#include "components/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

#include "components/vehicle/AutopilotSwitch.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace sd::vehicle {

SD_REGISTER_BEHAVIOUR(VehicleController);

namespace {
// Wheel order everywhere: front left, front right, rear left, rear right.
constexpr int kWheels = 4;
bool isFront(int i) { return i < 2; }
}  // namespace

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() { vehicle_.destroy(); }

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

void VehicleController::onDestroy() { vehicle_.destroy(); }

bool VehicleController::simulated() const { return bool(vehicle_); }

VehicleSettings VehicleController::vehicleSettings() const {
    VehicleSettings s;
    // Fast cars over thin ramps: the chassis is swept so it never tunnels through in one step.
    s.sweepThreshold = 0.3f;
    s.sweepRadius = 0.25f;
    const float x[kWheels] = {-tuning.halfTrack, tuning.halfTrack, -tuning.halfTrack, tuning.halfTrack};
    const float z[kWheels] = {tuning.frontAxle, tuning.frontAxle, tuning.rearAxle, tuning.rearAxle};
    for (int i = 0; i < kWheels; ++i) {
        WheelSettings w;
        w.connection = Vec3(x[i], tuning.connectionHeight, z[i]);
        w.direction = Vec3(0, -1, 0);
        w.axle = Vec3(-1, 0, 0);  // with this axle a positive engine force drives along +Z
        w.suspensionRestLength = tuning.suspensionRestLength;
        w.suspensionTravel = tuning.suspensionTravel;
        w.suspensionStiffness = tuning.suspensionStiffness;
        w.compressionDamping = tuning.suspensionCompression;
        w.relaxationDamping = tuning.suspensionRelaxation;
        w.maxSuspensionForce = tuning.maxSuspensionForce;
        w.radius = tuning.wheelRadius;
        w.width = tuning.wheelWidth;
        w.friction = tuning.wheelFriction;
        w.rollInfluence = tuning.rollInfluence;
        w.front = isFront(i);
        s.wheels.push_back(w);
    }
    return s;
}

// The vehicle ends with its body (the object hidden or destroyed, the scene over): made again
// when the body is back.
void VehicleController::ensureVehicle() {
    if (!vehicle_) vehicle_ = engine().physics().createVehicle(object(), vehicleSettings());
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
    const int n = vehicle_.wheelCount();
    for (int i = 0; i < n; ++i) {
        const bool driven = tuning.allWheelDrive || (tuning.frontWheelDrive ? isFront(i) : !isFront(i));
        vehicle_.setEngineForce(i, driven ? engineForce : 0);
        vehicle_.setBrake(i, brake);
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
    for (int i = 0, n = vehicle_.wheelCount(); i < n; ++i) vehicle_.setSteering(i, isFront(i) ? steering_ * math::kDeg2Rad : 0);

    if (tuning.downforce > 0 && wheelsOnGround() > 0) vehicle_.addDownforce(tuning.downforce * v * v);
}

void VehicleController::fixedUpdate() {
    ensureVehicle();
    if (!simulated()) return;
    const VehicleCommand c = readInput();
    apply(observer_ ? observer_->stepCommand(c) : c);
}

void VehicleController::update() {
    const int n = std::min(int(wheels.size()), vehicle_.wheelCount());
    for (int i = 0; i < n; ++i)
        if (SceneObject* w = wheels[std::size_t(i)].get()) {
            const WheelState s = vehicle_.wheel(i);
            w->transform().setLocalPosition(s.localPosition);
            w->transform().setLocalRotation(s.localRotation);
        }
}

Vec3 VehicleController::velocity() const {
    const RigidBody* rb = object().rigidBody();
    return rb ? rb->velocity() : Vec3(0);
}

float VehicleController::forwardSpeed() const { return glm::dot(velocity(), transform().forward()); }
float VehicleController::speed() const { return math::magnitude(velocity()); }

int VehicleController::wheelsOnGround() const { return vehicle_.wheelsInContact(); }

void VehicleController::resetTo(const Vec3& position, const Quat& rotation) {
    if (observer_) observer_->vehicleReset(position, rotation, false);
    steering_ = 0;
    autopilot_.reset();
    if (vehicle_) {
        vehicle_.reset(position, rotation);  // the object and its body at rest there, the wheels too
        return;
    }
    transform().setPosition(position);
    transform().setRotation(rotation);
    if (RigidBody* rb = object().rigidBody()) {
        rb->setVelocity(Vec3(0));
        rb->setAngularVelocity(Vec3(0));
    }
}

void VehicleController::liftTo(const Vec3& position) {
    if (observer_) observer_->vehicleReset(position, transform().rotation(), true);
    transform().setPosition(position);
}

void VehicleController::resetUpright(float lift) {
    const Vec3 fwd = transform().forward();
    Vec3 flat(fwd.x, 0, fwd.z);
    if (math::magnitude(flat) < 1e-3f) flat = transform().up() * -1.0f, flat.y = 0;
    if (math::magnitude(flat) < 1e-3f) flat = math::kForward;
    resetTo(transform().position() + Vec3(0, lift, 0), math::lookRotation(math::normalized(flat), math::kUp));
}

}  // namespace sd::vehicle
