#pragma once
// The vehicle: the engine's ray-cast vehicle on the object's RigidBody (four wheels with suspension,
// engine force, brakes, steering, a top speed), driven by an input source.
//
// Sources: the player's keyboard, gamepad and on-screen controls together (the strongest of each
// channel wins), or the autopilot when the vehicle's own `autopilot` flag or the engine-wide
// AutopilotSwitch is on, or a source given with setInputSource().
//
// The on-screen pedals stand for the player's controls: in a scene that has them (`touch` on and
// the accelerate button found), a hidden pedal set means nobody drives, keyboard, gamepad and
// autopilot alike (behind an info panel, through a countdown, after the finish).
//
// Switched off (setEnabled(false), the behaviour's enabled flag) the vehicle reads no input and its
// wheels get no engine force and no brake; the suspension still carries it. Handling is the
// `tuning` record of the scene data. Optional `wheels` (front left, front right, rear left, rear
// right), objects parented to the vehicle, follow the simulated wheels every frame: suspension
// travel, steering and spin.
#include <string>
#include <vector>

#include "components/vehicle/AutopilotInputSource.h"
#include "components/vehicle/GamepadInputSource.h"
#include "components/vehicle/KeyboardInputSource.h"
#include "components/vehicle/TouchInputSource.h"
#include "components/vehicle/VehicleStepObserver.h"
#include "components/vehicle/VehicleTuning.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "engine/physics/RaycastVehicle.h"

namespace sd::vehicle {

class VehicleController : public sd::Behaviour {
    SD_BEHAVIOUR(VehicleController)
public:
    VehicleTuning tuning;
    bool keyboard = true;
    bool gamepad = true;
    bool touch = true;
    bool autopilot = false;  // this vehicle drives itself whatever the engine-wide switch says
    std::string accelerateButton = "AccelerateButton";
    std::string brakeButton = "BrakeButton";
    std::string leftButton = "LeftButton";
    std::string rightButton = "RightButton";
    // Tags of the autopilot's targets, in priority order (the first tag with a shown object wins).
    std::vector<std::string> autopilotTargets{"CheckPoint", "Finish"};
    std::vector<ObjectRef> wheels;  // visual wheel objects: FL, FR, RL, RR (optional)

    VehicleController();
    ~VehicleController() override;

    void describe(sd::Fields& f) override;
    void wake() override;
    void onDisable() override;
    void onDestroy() override;
    void fixedUpdate() override;
    void update() override;

    // Moves the vehicle cleanly: pose set, velocities zeroed, suspension and wheel spin reset.
    void resetTo(const Vec3& position, const Quat& rotation);
    // Puts the vehicle back on its wheels where it is: raised by `lift`, heading kept, at rest.
    void resetUpright(float lift = 1.0f);
    // Handlers for buttons and scripts.
    void ResetVehicle() { resetUpright(); }
    void SetAutopilot(bool on) { autopilot = on; }

    // An explicit source (tests, tools); null returns to the usual ones. Not owned.
    void setInputSource(VehicleInputSource* source) { override_ = source; }
    bool drivenByAutopilot() const;
    // Told of every command and reset from now on (a run's recording); null stops it. Not owned.
    void setStepObserver(VehicleStepObserver* observer) { observer_ = observer; }
    // Moves the vehicle's object to `position` keeping its motion (a lift by a button), told to the
    // step observer like a reset.
    void liftTo(const Vec3& position);

    // State, for cameras, sounds, the HUD and the autopilot.
    float forwardSpeed() const;  // m/s along the vehicle's forward axis (negative backwards)
    float speed() const;         // m/s
    Vec3 velocity() const;
    int wheelsOnGround() const;
    float steering() const { return steering_; }  // current wheel angle, degrees
    const VehicleCommand& lastCommand() const { return last_; }
    bool simulated() const;      // the engine's vehicle exists (the body is in a physics world)
    const RaycastVehicle& raycastVehicle() const { return vehicle_; }  // wheel poses and contacts
    AutopilotInputSource& autopilotSource() { return autopilot_; }

    static void methods(sd::Methods<VehicleController>& m) {
        m.add("ResetVehicle", &VehicleController::ResetVehicle);
        m.add("SetAutopilot", &VehicleController::SetAutopilot);
    }

    // The engine vehicle's settings from the tuning: wheels front left, front right, rear left, rear right.
    VehicleSettings vehicleSettings() const;

private:
    void ensureVehicle();
    VehicleCommand readInput();
    void apply(const VehicleCommand& c);
    void setWheelForces(float engine, float brake);

    RaycastVehicle vehicle_;
    float steering_ = 0;
    VehicleCommand last_;
    VehicleInputSource* override_ = nullptr;
    VehicleStepObserver* observer_ = nullptr;
    KeyboardInputSource keyboard_;
    GamepadInputSource gamepad_;
    TouchInputSource touch_;
    AutopilotInputSource autopilot_;
};

}  // namespace sd::vehicle
