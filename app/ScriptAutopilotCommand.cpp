// Script command `autopilot on|off`: every vehicle controller drives itself (this scene and the
// scenes loaded after it) until it is switched off again.
#include "app/ScriptCommands.h"
#include "components/vehicle/AutopilotSwitch.h"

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
