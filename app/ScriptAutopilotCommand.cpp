// Script command that lets the vehicle drive itself along the level's checkpoints:
//   autopilot on|off
#include "app/ScriptCommands.h"
#include "components/vehicle/AutopilotSwitch.h"
#include "engine/core/Engine.h"

namespace sd::app {

namespace {

ScriptResult autopilot(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() != 2 || (l.words[1] != "on" && l.words[1] != "off")) return ctx.bad("autopilot takes on or off");
    sd::vehicle::AutopilotSwitch::set(ctx.engine(), l.words[1] == "on");
    return ScriptResult::Ok;
}

}  // namespace

SD_SCRIPT_COMMAND(autopilot, "autopilot", "autopilot on|off", autopilot);

}  // namespace sd::app
