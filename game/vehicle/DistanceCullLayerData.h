#pragma once
// One entry of DistanceCameraCulling: the cull distance of one render layer.
#include "engine/core/Fields.h"

namespace game {

struct DistanceCullLayerData {
    float distance = 0;  // world units
    int layerIndex = 0;  // render layer 0..31

    void describe(sd::Fields& f) {
        f.field("distance", distance);
        f.field("layerIndex", layerIndex);
    }
};

}  // namespace game
