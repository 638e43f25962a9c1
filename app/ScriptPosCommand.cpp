// Script command that says where an object is and how it moves, so scripts and benchmarks can see
// jumps, loops and landings:
//   pos OBJECT      prints "OBJECT x y z speed wheels": the active object's position in metres, its
//                   speed in metres per second and, for a vehicle, how many wheels touch the ground
//                   ("-" for a plain object)
#include <cmath>
#include <cstdio>

#include "app/ScriptCommands.h"
#include "components/vehicle/VehicleController.h"
#include "engine/core/Engine.h"

namespace sd::app {

namespace {

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", std::abs(v) < 0.005f ? 0.0f : v);
    return buf;
}

ScriptResult pos(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() < 2) return ctx.bad("pos takes an object's name");
    const std::string name = l.rest(1);
    SceneObject* o = ctx.engine().find(name);
    if (!o) return ctx.bad("no active object '" + name + "'");
    const Vec3 p = o->transform().position();
    std::string wheels = "-";
    float speed = 0;
    if (const auto* vehicle = o->get<vehicle::VehicleController>()) {
        speed = vehicle->speed();
        wheels = std::to_string(vehicle->wheelsOnGround());
    } else if (const RigidBody* rb = o->rigidBody()) {
        speed = math::magnitude(rb->velocity());
    }
    ctx.print(name + " " + number(p.x) + " " + number(p.y) + " " + number(p.z) + " " + number(speed) + " " + wheels);
    return ScriptResult::Ok;
}

}  // namespace

SD_SCRIPT_COMMAND(pos, "pos", "pos OBJECT", pos);

}  // namespace sd::app
