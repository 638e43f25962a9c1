#pragma once
// One piece of a level's scenery (Scenery::items): a named mesh shape ("tree", "rock", "container",
// "building"...) of `size`, standing at `position` (in the Scenery object's space; with `snap`,
// `position.y` is the height above the ground there), turned by `heading` degrees and painted
// `colour`. `solid` gives it a box collider of that size, centred above its foot (0: none).
#include <string>

#include "engine/core/Fields.h"

namespace game {

struct SceneryItem {
    std::string shape = "box";
    sd::Vec3 position{0, 0, 0};
    float heading = 0;
    sd::Vec3 size{1, 1, 1};
    sd::Colour colour{1, 1, 1, 1};
    std::string material;
    sd::Vec3 solid{0, 0, 0};

    void describe(sd::Fields& f) {
        f.field("shape", shape);
        f.field("position", position);
        f.field("heading", heading);
        f.field("size", size);
        f.field("colour", colour);
        f.field("material", material);
        f.field("solid", solid);
    }
};

}  // namespace game
