// The same game script run twice on fresh engines ends in the same state to the bit: the vehicle's
// position and the journal (an autopilot run over hairpins, ramps and props of level 9).
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "engine/core/Engine.h"
#include "game/level/HudCameraScript.h"

namespace {

// The script ends with the engine shut down, so the state is printed by the script itself: the
// vehicle's position and the level clock as exact hexadecimal floats.
sd::app::ScriptResult printVehicle(sd::app::ScriptContext& ctx, const sd::app::ScriptLine&) {
    game::HudCameraScript* hud = game::HudCameraScript::instance.get();
    sd::Transform* car = hud ? hud->target.get() : nullptr;
    if (!car) return ctx.bad("no level vehicle");
    char line[160];
    const sd::Vec3 p = car->position();
    std::snprintf(line, sizeof line, "vehicle %a %a %a clock %a", double(p.x), double(p.y), double(p.z), double(hud->mytime));
    ctx.print(line);
    return sd::app::ScriptResult::Ok;
}
SD_SCRIPT_COMMAND(test_vehicle_state, "vehicle-state", "vehicle-state", printVehicle);

struct Ending {
    int status = -1;
    std::string out;
    std::vector<std::string> journal;
};

Ending runScript(const std::string& text) {
    sd::Engine engine;
    sd::app::Options options;
    options.frameTime = 1.0f / 30;
    sd::app::ScriptRunner runner(engine, options, nullptr);
    std::istringstream in(text);
    std::ostringstream out, err;
    Ending r;
    r.status = runner.run(in, out, err);
    r.out = out.str() + err.str();
    r.journal = engine.journal().entries();
    return r;
}

TEST(LevelDeterminism, TheSameScriptTwiceEndsInTheSameStateToTheBit) {
    const std::string script =
        "set Vehicle int 5\nset Level int 9\nload GamePlay\ncall HudCameraScript.OnclickInfo\nautopilot on\nadvance 60\n"
        "vehicle-state\njournal\n";
    const Ending a = runScript(script);
    const Ending b = runScript(script);
    ASSERT_EQ(a.status, 0) << a.out;
    ASSERT_EQ(b.status, 0) << b.out;
    EXPECT_NE(a.out.find("vehicle "), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("sound sounds/checkpoint.wav"), std::string::npos) << "no checkpoint reached in 60 s:\n" << a.out;
    EXPECT_EQ(a.out, b.out);  // the position and clock to the bit, and the journal as printed
    EXPECT_EQ(a.journal, b.journal);
}

}  // namespace
