#pragma once
// Gives the camera on this object a drawing distance per render layer (small props vanish sooner
// than the track), once, before the first frame. Layers without an entry use the far clip.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "game/vehicle/DistanceCullLayerData.h"

namespace game {

class DistanceCameraCulling : public sd::Behaviour {
    SD_BEHAVIOUR(DistanceCameraCulling)
public:
    std::vector<DistanceCullLayerData> layers;
    float distances[32] = {};
    sd::CameraRef camera;

    void describe(sd::Fields& f) override;
    void start() override;
};

}  // namespace game
