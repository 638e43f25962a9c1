// The vehicle controller on real Bullet physics: a tiny scene (flat ground, one car) stepped frame
// by frame, driven by the keyboard, the on-screen buttons, an explicit source and the autopilot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "components/vehicle/AutopilotSwitch.h"
#include "components/vehicle/VehicleChaseCamera.h"
#include "components/vehicle/VehicleController.h"
#include "engine/core/Engine.h"

namespace {

using sd::Vec3;
using sd::vehicle::VehicleController;

// The fixed step for the whole file, so that a number of frames stands for the same time in each
// test: 60 frames are one second.
constexpr float kFrame = 1.0f / 60.0f;

// Ground top at y = 0; a car resting on its wheels at the origin facing +Z. `extra` adds objects,
// `controller` the controller's fields.
std::string carScene(const std::string& extra = "", const std::string& controller = "{}") {
    // Both arguments are pasted into the JSON unchecked. `extra` comes straight after the last
    // object, so it has to begin with a comma; `controller` has to be a complete JSON object, such
    // as the default `{}`.
    return R"({"scene": "T", "objects": [
      {"id": "ground", "name": "Ground", "mesh": {"shape": "plane", "size": [1200, 0, 1200]},
       "collider": {"shape": "Mesh", "friction": 1}},
      {"id": "car", "name": "Car", "tag": "Player", "transform": {"position": [0, 0.7, 0]},
       "rigidbody": {"mass": 900}, "collider": {"shape": "Box", "center": [0, 0.35, 0], "size": [1.6, 0.9, 3.6]},
       "behaviours": [{"class": "VehicleController", "fields": )" + controller + R"(}]},
      {"id": "cam", "name": "Camera", "camera": {}, "behaviours": [{"class": "VehicleChaseCamera", "fields": {"target": "#car"}}]}
      )" + extra + "]}";
}

// An engine with one loaded scene and shortcuts to its car. The shortcuts look the car up by name
// at each call instead of keeping a pointer.
struct Rig {
    sd::Engine engine;
    Rig(const std::string& scene = carScene()) {
        sd::SceneError err;
        // A bad scene is recorded with the loader's description, but the test goes on, so this
        // message explains the failures that follow it.
        if (!engine.loadSceneText(scene, &err)) ADD_FAILURE() << err.describe();
    }
    // Dereferences without a check, so this and the shortcuts built on it work only in scenes with
    // an object named "Car". The last test has none and uses the engine directly.
    sd::SceneObject& car() { return *engine.findByName("Car"); }
    VehicleController& controller() { return *car().get<VehicleController>(); }
    void run(float seconds) {
        // The count is rounded because a quotient of floats can fall just short of a whole number:
        // 0.1 s is meant to be 6 frames, and cutting off 5.999 would give 5.
        for (int i = 0, n = int(std::lround(seconds / kFrame)); i < n; ++i) engine.frame(kFrame);
    }
    Vec3 pos() { return car().transform().position(); }
};

// Gives the same command at each read until the test changes it, which takes keys, axes and
// buttons out of the picture. The controller is given its address, so the object must exist while
// it is in use.
class FixedSource : public sd::vehicle::VehicleInputSource {
public:
    sd::vehicle::VehicleCommand command;
    sd::vehicle::VehicleCommand read(VehicleController&) override { return command; }
};

TEST(VehicleController, RestsOnItsSuspensionAndDrivesForwardWithTheKeyboard) {
    Rig rig;
    // A second without input lets the car settle on its springs, so the height and position below
    // are those at rest and not part of the drop.
    rig.run(1.0f);
    ASSERT_TRUE(rig.controller().simulated());
    EXPECT_EQ(rig.controller().wheelsOnGround(), 4);
    const float restY = rig.pos().y;
    EXPECT_GT(restY, 0.3f) << "the chassis sank to the ground: the wheels carry nothing";
    // Starting from z = 0, any real drift means that the wheels push or roll without a command.
    EXPECT_NEAR(rig.pos().z, 0.0f, 0.05f) << "it creeps without input";

    rig.engine.input().pressKey("Up");
    rig.run(4.0f);
    EXPECT_GT(rig.pos().z, 25.0f) << "Up does not drive it along its forward axis";
    EXPECT_NEAR(rig.pos().x, 0.0f, 0.5f);
    // An up vector with y above 0.95 is within about 18 degrees of vertical, so the car neither
    // tipped over nor reared up while accelerating.
    EXPECT_GT(rig.car().transform().up().y, 0.95f);
    // Up is still held, so this makes 14 seconds of full throttle. The speed then has to lie
    // between 80 percent of the tuned top speed and 1 above it: the lower limit catches an engine
    // too weak to get there, the upper one a missing limit.
    rig.run(10.0f);
    EXPECT_LE(rig.controller().forwardSpeed(), rig.controller().tuning.topSpeed + 1.0f) << "no top speed";
    EXPECT_GT(rig.controller().forwardSpeed(), rig.controller().tuning.topSpeed * 0.8f);
}

TEST(VehicleController, SteersRightAndLeftAsThePlayerSees) {
    struct Case { const char* key; float sign; };
    for (const Case c : {Case{"Right", 1}, Case{"D", 1}, Case{"Left", -1}, Case{"A", -1}}) {
        Rig rig;
        rig.engine.input().pressKey("W");
        rig.engine.input().pressKey(c.key);
        rig.run(3.0f);
        // The car starts facing +Z, so right is +X and left is -X. Multiplying by the sign lets
        // one check serve both: x = -5 with Left gives 5, which passes, while the same x with
        // Right gives -5 and fails.
        EXPECT_GT(rig.pos().x * c.sign, 3.0f) << c.key;
    }
}

TEST(VehicleController, SpaceBrakesAndDownReversesOnceStopped) {
    Rig rig;
    rig.engine.input().pressKey("Up");
    rig.run(3.0f);
    const float fast = rig.controller().forwardSpeed();
    // A precondition: the car has to be clearly moving, or the standstill after braking would
    // prove nothing.
    ASSERT_GT(fast, 10.0f);
    rig.engine.input().releaseKey("Up");
    rig.engine.input().pressKey("Space");
    rig.run(3.0f);
    // The absolute value also catches a brake that goes on pulling and drives the car backwards.
    EXPECT_LT(std::abs(rig.controller().forwardSpeed()), 0.5f);
    // The brake is let go before Down is pressed, so the car reverses from standstill and the
    // brake does not hold it back.
    rig.engine.input().releaseKey("Space");
    rig.engine.input().pressKey("Down");
    const float z = rig.pos().z;
    rig.run(3.0f);
    EXPECT_LT(rig.pos().z, z - 3.0f) << "Down does not reverse from standstill";
    // Reversing gives a negative forward speed, so the limit is a lower bound, with 0.5 to spare.
    EXPECT_GE(rig.controller().forwardSpeed(), -rig.controller().tuning.reverseTopSpeed - 0.5f);
}

TEST(VehicleController, SwitchedOffItIgnoresEveryInputAndGetsNoEngineForce) {
    Rig rig;
    rig.run(0.5f);
    rig.controller().setEnabled(false);
    rig.engine.input().pressKey("Up");
    // Two kinds of input at once, key and gamepad axis, as the switch has to cut off both.
    rig.engine.input().setAxis("GamepadAccel", 1);
    rig.run(3.0f);
    EXPECT_LT(rig.controller().speed(), 0.2f);
    EXPECT_EQ(rig.controller().wheelsOnGround(), 4) << "switched off, it still stands on its wheels";

    // Switched off while it is still accelerating, it rolls on without being pushed.
    rig.controller().setEnabled(true);
    // The key and the axis are still held from before, so the car picks up speed as soon as the
    // controller is on again.
    rig.run(1.0f);
    const float v0 = rig.controller().forwardSpeed();
    ASSERT_GT(v0, 4.0f);
    rig.controller().setEnabled(false);
    rig.run(1.0f);
    // Rolling freely, it may not gain speed, apart from 0.05 of tolerance, and by the next check
    // it may lose less than 1 in a second. Between the two limits there is room for neither engine
    // nor brake.
    EXPECT_LT(rig.controller().forwardSpeed(), v0 + 0.05f);
    EXPECT_GT(rig.controller().forwardSpeed(), v0 - 1.0f) << "switched off means no brake either";
}

TEST(VehicleController, OnScreenButtonsDriveOnlyWhileShown) {
    // The buttons are plain objects with no reference to or from the controller; their names are
    // the only link.
    Rig rig(carScene(R"(, {"id": "accel", "name": "AccelerateButton", "button": {}},
                          {"id": "right", "name": "RightButton", "button": {}})"));
    sd::SceneObject& accel = *rig.engine.findByName("AccelerateButton");
    // Holds the button by setting its state directly. It stays held for the rest of the test, so
    // the car is still accelerating when the right button is added.
    accel.button()->held = true;
    rig.run(2.0f);
    EXPECT_GT(rig.pos().z, 8.0f);
    rig.engine.findByName("RightButton")->button()->held = true;
    rig.run(1.0f);
    EXPECT_GT(rig.pos().x, 1.0f);

    Rig hidden(carScene(R"(, {"id": "accel", "name": "AccelerateButton", "active": false, "button": {}})"));
    // The button is held although its object is inactive, so only its being hidden can keep the
    // car from driving.
    hidden.engine.findByName("AccelerateButton")->button()->held = true;
    hidden.run(2.0f);
    EXPECT_LT(std::abs(hidden.controller().forwardSpeed()), 0.2f) << "a hidden control still drives";
    // The command must be exactly zero: the press is ignored at the source. The speed check before
    // it needs a tolerance because the car still settles on its springs.
    EXPECT_EQ(hidden.controller().lastCommand().throttle, 0.0f);
}

TEST(VehicleController, GamepadTriggersAndStickDrive) {
    Rig rig;
    rig.engine.input().setAxis("GamepadAccel", 1);
    // Not full deflection, to go through the range of the stick. Negative is left, so x has to
    // become negative while the trigger drives the car forward. No key is pressed in this test.
    rig.engine.input().setAxis("GamepadX", -0.8f);
    rig.run(3.0f);
    EXPECT_GT(rig.pos().z, 5.0f);
    EXPECT_LT(rig.pos().x, -1.0f);
}

TEST(VehicleController, ResetMovesItCleanlyToRest) {
    Rig rig;
    FixedSource src;
    // Full throttle and full steering give the car both speed and turning by the time of the
    // reset, so leftovers of either would show.
    src.command.throttle = 1;
    src.command.steer = 1;
    rig.controller().setInputSource(&src);
    rig.run(3.0f);
    ASSERT_GT(rig.controller().speed(), 5.0f);
    // The source is removed first; otherwise its full throttle would drive the car away again
    // right after the reset.
    rig.controller().setInputSource(nullptr);

    const Vec3 where(20, 0.7f, 40);
    // A quarter turn about the vertical takes the car's forward axis from +Z to +X, which the last
    // check reads back.
    const sd::Quat facing = sd::math::euler(0, 90, 0);
    rig.controller().resetTo(where, facing);
    // Checked before any frame runs: the new place and the standstill have to be in force when the
    // call returns.
    EXPECT_EQ(rig.pos(), where);
    EXPECT_LT(rig.controller().speed(), 1e-4f);
    // One physics step shows whether the body itself was stopped. A velocity left in it would move
    // the car again here, even though the speed read as zero before. The wider limit leaves room
    // for settling.
    rig.engine.frame(kFrame);
    EXPECT_LT(rig.controller().speed(), 0.5f) << "velocity survived the reset";
    rig.run(1.0f);
    EXPECT_NEAR(rig.pos().x, 20.0f, 0.2f);
    EXPECT_NEAR(rig.pos().z, 40.0f, 0.2f);
    EXPECT_EQ(rig.controller().wheelsOnGround(), 4);
    EXPECT_GT(rig.car().transform().forward().x, 0.99f);
}

TEST(VehicleController, DrivesThroughTriggerVolumesAsIfTheyWereNotThere) {
    // A wide trigger box lying on the road: the wheels must not ride up onto it.
    Rig rig(carScene(R"(, {"id": "zone", "name": "Zone", "transform": {"position": [0, 0.5, 30]},
                          "collider": {"shape": "Box", "isTrigger": true, "size": [20, 1, 20]}})"));
    // Takes the rest height before the zone is reached, as the measure for the climb. The zone
    // covers z from 20 to 40 and y from 0 to 1, so the car has to pass right through it.
    rig.run(1.0f);
    const float restY = rig.pos().y;
    FixedSource src;
    src.command.throttle = 0.6f;
    rig.controller().setInputSource(&src);
    float highest = 0;
    for (int i = 0; i < 300; ++i) {
        rig.engine.frame(kFrame);
        // The greatest height is kept over all 300 frames, or 5 seconds, since by the end the car
        // is beyond the zone and would be back at its normal height.
        highest = std::max(highest, rig.pos().y);
    }
    // Beyond 45 the car has left the zone, which ends at 40. This also makes sure that the height
    // was measured on the way through and not in front of it.
    EXPECT_GT(rig.pos().z, 45.0f);
    EXPECT_LT(highest, restY + 0.3f) << "the suspension rode on a trigger volume";
}

TEST(VehicleController, SurvivesBeingHiddenAndShownAgain) {
    Rig rig;
    rig.run(0.5f);
    ASSERT_TRUE(rig.controller().simulated());
    rig.car().setActive(false);
    rig.run(0.5f);
    // Hiding the car ends its simulation, so the controller must report that and must not go on
    // using the old vehicle.
    EXPECT_FALSE(rig.controller().simulated());
    rig.car().setActive(true);
    rig.engine.input().pressKey("Up");
    rig.run(2.0f);
    // Shown again, the car has to be simulated once more and really drive, not just stand in its
    // old place.
    EXPECT_TRUE(rig.controller().simulated());
    EXPECT_GT(rig.pos().z, 5.0f);
    rig.engine.destroy(rig.car());
    rig.run(0.1f);  // ASan: no use of the vehicle after its body went
}

TEST(VehicleController, WheelObjectsSteerAndRollAsItDrivesHeadless) {
    const char* names[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    std::string wheelObjects;
    // Builds one object per name, each a child of the car, with the name also serving as its id,
    // so that the controller's `wheels` field can refer to it as "#WheelFL" and so on.
    for (const char* n : names)
        wheelObjects += std::string(R"(, {"id": ")") + n + R"(", "name": ")" + n + R"(", "parent": "#car"})";
    // The order front left, front right, rear left, rear right has to match `names`, because the
    // loop below takes wheel i and object i as a pair and treats indexes under 2 as front wheels.
    Rig rig(carScene(wheelObjects, R"({"wheels": ["#WheelFL", "#WheelFR", "#WheelRL", "#WheelRR"]})"));
    // The wheel objects must be moved even when nothing is drawn, so the test makes sure it really
    // runs without graphics.
    ASSERT_TRUE(rig.engine.options().headless);
    rig.engine.input().pressKey("Up");
    rig.engine.input().pressKey("Right");
    float mostSteer = 0;
    int wrongFrames = 0;
    for (int frame = 0; frame < 90; ++frame) {
        rig.engine.frame(kFrame);
        const VehicleController& c = rig.controller();
        // Keeps the largest steering angle, in degrees. The comparison in the loop would also hold
        // for wheels that never steer, so this is needed to show that they did.
        mostSteer = std::max(mostSteer, c.steering());
        for (int i = 0; i < 4; ++i) {
            const sd::WheelState w = c.raycastVehicle().wheel(i);
            const sd::Transform& t = rig.engine.findByName(names[i])->transform();
            // The wheel object's axle turned about the car's up by the wheel's steering: the
            // controller's for the front wheels, none for the rear.
            const float steer = i < 2 ? c.steering() * sd::math::kDeg2Rad : 0.0f;
            // Rolling turns the wheel about its own axle and leaves the axle where it is, so its
            // direction shows the steering alone. A turn by a takes +X to (cos a, 0, -sin a),
            // which is why the angle is read with -z: for 30 degrees the axle is (0.87, 0, -0.5),
            // and atan2(0.5, 0.87) gives 30 degrees back.
            const Vec3 axle = t.localRotation() * sd::math::kRight;
            // Three things have to agree in the same frame: the physics wheel's steering, the
            // angle of the object's axle and the object's position. An object that lags a frame
            // behind would fail while the steering changes.
            const bool right = std::abs(w.steering - steer) < 1e-6f && std::abs(std::atan2(-axle.z, axle.x) - steer) < 1e-4f &&
                               t.localPosition() == w.localPosition;
            // Only the first mismatch is reported; a constant error would otherwise give up to 4
            // wheels times 90 frames, or 360 messages. The counter goes up only when something is
            // wrong, because && stops at the first false operand.
            if (!right && wrongFrames++ == 0) ADD_FAILURE() << names[i] << " at frame " << frame << ": steering " << w.steering
                                                             << ", axle " << axle.x << " " << axle.z << ", wanted " << steer;
        }
    }
    EXPECT_GT(mostSteer, 10.0f) << "Right did not steer the wheels";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const sd::WheelState w = rig.controller().raycastVehicle().wheel(i);
        EXPECT_TRUE(w.inContact);
        EXPECT_EQ(w.ground.get(), rig.engine.findByName("Ground"));
        // The spin is an angle in radians and adds up over turns: 10 is a little more than one and
        // a half turns, since one turn is about 6.28.
        EXPECT_GT(w.spin, 10.0f) << "the wheel did not roll forward";
        // Spun and steered, the object's top still leans the way the wheel rolls: forward.
        const Vec3 top = rig.engine.findByName(names[i])->transform().localRotation() * sd::math::kUp;
        // The height of the object's top follows the cosine of the spin: 1 before it rolls, 0
        // after a quarter turn, -1 after half a turn. Steering turns about the vertical and does
        // not change it.
        EXPECT_NEAR(top.y, std::cos(w.spin), 1e-3f);
    }
}

TEST(Autopilot, HeadsForTheShownTargetAndGetsRoundWhatStopsIt) {
    // The goal is where the gate is put, and the obstacle is a complete scene object inserted
    // before it. Each case needs a different way out: round a wide wall, or off the straight line
    // past a narrow post.
    struct Case { const char* what; const char* obstacle; Vec3 goal; };
    const Case cases[] = {
        // A wall straight ahead, the checkpoint behind it and to the right.
        {"wall", R"({"id": "wall", "name": "Wall", "transform": {"position": [0, 1.5, 12]}, "collider": {"shape": "Box", "size": [14, 3, 1]}})",
         Vec3(25, 1, 60)},
        // A post dead on the line to the checkpoint: backing off straight and driving on straight
        // would meet it again and again.
        {"post", R"({"id": "post", "name": "Post", "transform": {"position": [0.3, 1.5, 15]}, "collider": {"shape": "Box", "size": [2, 3, 2]}})",
         Vec3(0, 1, 70)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A hidden decoy to the left must not be chosen.
        Rig rig(carScene(std::string(",") + c.obstacle + R"(,
          {"id": "cp", "name": "Gate", "tag": "CheckPoint", "transform": {"position": [)" + std::to_string(c.goal.x) + ", 1, " +
                         std::to_string(c.goal.z) + R"(]},
           "collider": {"shape": "Box", "isTrigger": true, "size": [8, 2, 2]}},
          {"id": "decoy", "name": "Decoy", "tag": "CheckPoint", "active": false, "transform": {"position": [-30, 1, 10]}})"));
        // Switches on the autopilot of this one car; the switch for the whole engine has its own
        // test below.
        rig.controller().autopilot = true;
        float closest = 1e9f;
        // At most 40 seconds of driving. The limit is generous because backing off and trying
        // again takes time, and the loop ends as soon as the goal is reached.
        for (int i = 0; i < 60 * 40; ++i) {
            rig.engine.frame(kFrame);
            // The goal is taken at the car's own height, so only the distance on the ground
            // counts. The closest approach is kept, not the last one.
            closest = std::min(closest, sd::math::distance(rig.pos(), Vec3(c.goal.x, rig.pos().y, c.goal.z)));
            if (closest < 3) break;
        }
        EXPECT_LT(closest, 3.0f) << "the autopilot never got past the " << c.what;
        // Compares with the gate object itself: had the autopilot chosen the hidden decoy, which
        // is nearer to the start, this would fail even if the car had come close to the goal by
        // chance.
        EXPECT_EQ(rig.controller().autopilotSource().target(), rig.engine.findByName("Gate"));
    }
}

TEST(Autopilot, TheEngineWideSwitchDrivesEveryVehicleAndTurnsOff) {
    // The only target here is tagged "Finish", so the autopilot has to accept that tag as well as
    // "CheckPoint".
    Rig rig(carScene(R"(, {"id": "cp", "name": "Gate", "tag": "Finish", "transform": {"position": [0, 1, 80]}})"));
    // The car's own autopilot field is left alone, so whatever drives it comes from the
    // engine-wide switch.
    sd::vehicle::AutopilotSwitch::set(rig.engine, true);
    rig.run(3.0f);
    EXPECT_TRUE(rig.controller().drivenByAutopilot());
    EXPECT_GT(rig.pos().z, 10.0f);
    sd::vehicle::AutopilotSwitch::set(rig.engine, false);
    // Read before the second run, for comparison: with the switch off the car gets no command and
    // has to become slower.
    const float v = rig.controller().forwardSpeed();
    rig.run(1.0f);
    EXPECT_FALSE(rig.controller().drivenByAutopilot());
    // With no key held, the command has to be idle. A last autopilot command that stayed in force
    // would show here before it showed in the speed.
    EXPECT_TRUE(rig.controller().lastCommand().idle()) << "it kept driving after the switch went off";
    EXPECT_LT(rig.controller().forwardSpeed(), v);
}

TEST(VehicleChaseCamera, FollowsBehindAndStopsWhenSwitchedOff) {
    Rig rig;
    rig.engine.input().pressKey("Up");
    rig.run(3.0f);
    sd::SceneObject& cam = *rig.engine.findByName("Camera");
    // The car drives towards +Z, so behind it means a smaller z. Both positions are taken at the
    // same moment, after the last frame.
    const Vec3 carPos = rig.pos();
    const Vec3 camPos = cam.transform().position();
    EXPECT_LT(camPos.z, carPos.z - 3.0f) << "not behind";
    EXPECT_GT(camPos.y, carPos.y + 1.0f) << "not above";
    // Both vectors have length 1, so the dot product is the cosine of the angle between them:
    // above 0.95 the camera looks within about 18 degrees of the car.
    EXPECT_GT(glm::dot(cam.transform().forward(), sd::math::normalized(carPos - camPos)), 0.95f) << "not looking at it";

    cam.get<sd::vehicle::VehicleChaseCamera>()->setEnabled(false);
    rig.run(1.0f);
    // Exact equality is right here: a camera that is switched off must not be written to at all.
    // Up is still held, and the next check shows that the car really drove away meanwhile.
    EXPECT_EQ(cam.transform().position(), camPos);
    EXPECT_GT(rig.pos().z, carPos.z + 5.0f);
}

// Without a target the camera follows the first shown vehicle controller that is switched on, and
// changes to another as soon as that one is hidden or switched off, or an earlier one comes back.
TEST(VehicleChaseCamera, WithoutATargetFollowsTheFirstShownVehicle) {
    // The vehicles stand 50 apart, so the camera's x tells which one it follows, and neither
    // camera nor controllers are given any further settings. A comes first in the scene and
    // therefore has precedence.
    Rig rig(R"({"scene": "T", "objects": [
      {"id": "a", "name": "A", "transform": {"position": [0, 0.7, 0]}, "behaviours": [{"class": "VehicleController"}]},
      {"id": "b", "name": "B", "transform": {"position": [50, 0.7, 0]}, "behaviours": [{"class": "VehicleController"}]},
      {"id": "cam", "name": "Camera", "camera": {}, "behaviours": [{"class": "VehicleChaseCamera"}]}]})");
    sd::SceneObject& a = *rig.engine.findByName("A");
    sd::SceneObject& b = *rig.engine.findByName("B");
    sd::SceneObject& cam = *rig.engine.findByName("Camera");
    // Runs one frame and then tells by the camera's x, within 10, whom it follows. That one frame
    // has to be enough: on a change of vehicle the camera must jump, as a slow glide over the 50
    // between them would give "?".
    auto following = [&] {
        rig.engine.frame(kFrame);
        const Vec3 p = cam.transform().position();
        return std::fabs(p.x - a.transform().position().x) < 10 ? "A" : std::fabs(p.x - b.transform().position().x) < 10 ? "B" : "?";
    };
    // The steps build on each other: each acts on the state the one before left, so they can be
    // neither reordered nor run alone.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* follows;
    };
    const Step steps[] = {
        {"at the start", [] {}, "A"},
        {"A hidden", [&] { a.setActive(false); }, "B"},
        {"A shown again", [&] { a.setActive(true); }, "A"},
        {"A switched off", [&] { a.get<VehicleController>()->setEnabled(false); }, "B"},
        {"B destroyed, A switched on", [&] {
             // A is still switched off from the step before, so both actions belong together: the
             // vehicle being followed disappears in the same frame in which the other becomes
             // available.
             rig.engine.destroy(b);
             a.get<VehicleController>()->setEnabled(true);
         }, "A"},
    };
    for (const Step& s : steps) {
        s.act();
        // Compares the characters, as two equal string literals need not share an address.
        EXPECT_STREQ(following(), s.follows) << s.what;
    }
}

}  // namespace
