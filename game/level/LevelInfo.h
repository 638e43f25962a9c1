#pragma once
// One level's record on the level run controller: its checkpoints in driving order, its finish and
// the seconds on the timer at the start.
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"

namespace game {

struct LevelInfo {
    std::string levelno;                      // the level's label
    sd::TransformRef startPoint;              // a start pose (the spawn pose comes from the spawn points)
    std::vector<sd::TransformRef> checkPoints;
    sd::TransformRef EndPoint;
    float levelTime = 0;                        // seconds on the timer at the start

    void describe(sd::Fields& f) {
        f.field("levelno", levelno);
        f.field("startPoint", startPoint);
        f.field("checkPoints", checkPoints);
        f.field("EndPoint", EndPoint);
        f.field("levelTime", levelTime);
    }
};

}  // namespace game
