#pragma once
// The gate the player is to take next: whichever checkpoint the chain shows now (the first of the
// current level's record that is shown), else the level's finish once it is shown. Read from the
// level run controller's record, so the guidance works on any course without data of its own.
#include "engine/core/SceneObject.h"

namespace game {

struct ShownGate {
    sd::SceneObject* object = nullptr;  // null: no level in play, or nothing shown
    int index = -1;                     // the checkpoint's place in the record (0 first); -1 for the finish
    int checkpoints = 0;                // how many the record lists
    bool finish() const { return object && index < 0; }
};

ShownGate shownGate();

}  // namespace game
