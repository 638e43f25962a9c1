/*
 * Finds the gate to guide to by scanning the current level's record in order, so the lowest shown
 * checkpoint wins.
 */
#include "game/level/ShownGate.h"

#include "game/level/HudCameraScript.h"

namespace game {

ShownGate shownGate() {
    ShownGate g;
    const HudCameraScript* hud = HudCameraScript::instance.get();
    const LevelInfo* level = hud ? hud->currentLevel() : nullptr;
    if (!level) return g;
    g.checkpoints = int(level->checkPoints.size());
    for (int i = 0; i < g.checkpoints; ++i)
        if (sd::SceneObject* cp = level->checkPoints[std::size_t(i)].sceneObject(); cp && cp->activeInHierarchy()) {
            g.object = cp;
            g.index = i;
            return g;
        }
    // index stays -1 here, which is how finish() tells this gate from a checkpoint.
    if (sd::SceneObject* end = level->EndPoint.sceneObject(); end && end->activeInHierarchy()) g.object = end;
    return g;
}

}  // namespace game
