/*
 * Rewrites its text every frame from the gate now shown and keeps no state. The gate's index
 * counts from 0, so index 0 of 3 reads "CHECKPOINT 1/3"; with no gate the text is emptied.
 */
#include "game/level/CheckpointCounter.h"

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/level/ShownGate.h"

namespace game {

SD_REGISTER_BEHAVIOUR(CheckpointCounter);

void CheckpointCounter::update() {
    sd::Text* t = object().text();
    if (!t) return;
    const ShownGate gate = shownGate();
    if (gate.finish()) t->text = "FINISH";
    else if (gate.object) t->text = "CHECKPOINT " + std::to_string(gate.index + 1) + "/" + std::to_string(gate.checkpoints);
    else t->text.clear();
}

}  // namespace game
