// Script command that puts the camera somewhere to look at a level from (a high view over a course):
//   view X Y Z PITCH YAW    the first enabled camera stops following and stands at (X, Y, Z), turned
//                           PITCH degrees down and YAW degrees round (0 looks along +Z), seeing
//                           at least 3 km
#include <algorithm>

#include "app/ScriptCommands.h"
#include "engine/core/Engine.h"

namespace sd::app {

namespace {

ScriptResult view(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() != 6) return ctx.bad("view takes X Y Z PITCH YAW");
    float v[5];
    for (int i = 0; i < 5; ++i) {
        try {
            v[i] = std::stof(l.words[std::size_t(i + 1)]);
        } catch (...) {
            return ctx.bad("view: '" + l.words[std::size_t(i + 1)] + "' is not a number");
        }
    }
    for (SceneObject* o : ctx.engine().allObjects()) {
        if (!o->activeInHierarchy() || !o->camera() || !o->camera()->enabled) continue;
        for (const auto& b : o->behaviours()) b->setEnabled(false);
        o->transform().setPosition(Vec3(v[0], v[1], v[2]));
        o->transform().setRotation(math::euler(v[3], v[4], 0));
        o->camera()->farClip = std::max(o->camera()->farClip, 3000.0f);
        return ScriptResult::Ok;
    }
    return ctx.bad("no camera to move");
}

}  // namespace

SD_SCRIPT_COMMAND(view, "view", "view X Y Z PITCH YAW", view);

}  // namespace sd::app
