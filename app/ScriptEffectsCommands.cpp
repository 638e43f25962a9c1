// Script commands that look at the effects:
//   particles   prints `particles N` and, for each shape with any, `SHAPE N` (soft, flake, spark, glint)
//   marks       prints `marks N`, the tyre-mark quads laid and not yet faded out
#include <string>

#include "app/ScriptCommands.h"
#include "engine/core/Engine.h"
#include "engine/render/GroundMarks.h"
#include "engine/render/Particles.h"

namespace sd::app {

namespace {

ScriptResult particles(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() != 1) return ctx.bad("particles takes nothing");
    const ParticleSystem* ps = ctx.engine().findService<ParticleSystem>();
    int byShape[4] = {};
    if (ps)
        for (const Particle& p : ps->particles()) ++byShape[int(p.shape)];
    ctx.print("particles " + std::to_string(ps ? ps->liveCount() : 0));
    static constexpr const char* kNames[4] = {"soft", "flake", "spark", "glint"};
    for (int k = 0; k < 4; ++k)
        if (byShape[k] > 0) ctx.print(std::string(kNames[k]) + " " + std::to_string(byShape[k]));
    return ScriptResult::Ok;
}

ScriptResult marks(ScriptContext& ctx, const ScriptLine& l) {
    if (l.words.size() != 1) return ctx.bad("marks takes nothing");
    const GroundMarks* gm = ctx.engine().findService<GroundMarks>();
    int n = 0;
    if (gm)
        for (const GroundMarks::Quad& q : gm->quads()) n += gm->opacity(q) > 0;
    ctx.print("marks " + std::to_string(n));
    return ScriptResult::Ok;
}

}  // namespace

SD_SCRIPT_COMMAND(particles, "particles", "particles", particles);
SD_SCRIPT_COMMAND(marks, "marks", "marks", marks);

}  // namespace sd::app
