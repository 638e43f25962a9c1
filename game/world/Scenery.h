#pragma once
// A level's scenery, many pieces in few draws: when the object wakes, each item's shape is made,
// set on the ground (the shown landscape's, with `snap`) and merged with its neighbours into one
// mesh per `chunk` metres square and material, drawn as children; solid items get box colliders.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "game/world/SceneryItem.h"

namespace game {

class Scenery : public sd::Behaviour {
    SD_BEHAVIOUR(Scenery)
public:
    std::vector<SceneryItem> items;
    bool snap = true;    // stand each item on the ground
    float chunk = 80;    // metres: the square each merged mesh covers
    bool castShadows = true;

    void describe(sd::Fields& f) override;
    void wake() override;
};

}  // namespace game
