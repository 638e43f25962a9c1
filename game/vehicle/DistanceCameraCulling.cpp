/*
 * Builds a table of 32 distances from the layer entries and copies it whole to the camera on the
 * same object. The copy comes last, so a bad entry leaves the camera untouched.
 */
#include "game/vehicle/DistanceCameraCulling.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <string>


namespace game {

void DistanceCameraCulling::describe(sd::Fields& f) {
    f.field("layers", layers);
    f.field("distances", distances);
    f.field("camera", camera);
}

void DistanceCameraCulling::start() {
    // Replaces whatever camera the scene data named.
    camera = sd::CameraRef(&object());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const DistanceCullLayerData& e = layers[i];
        if (e.layerIndex < 0 || e.layerIndex > 31) {
            // A bad entry stops the set-up: the camera keeps the distances it had.
            log().error("DistanceCameraCulling on '" + object().name() + "': layers[" + std::to_string(i) +
                        "].layerIndex " + std::to_string(e.layerIndex) + " is not a render layer (0..31)");
            return;
        }
        // When two entries name the same layer, the later one wins.
        distances[e.layerIndex] = e.distance;
    }
    sd::Camera* cam = camera.get();
    if (!cam) {
        log().error("DistanceCameraCulling on '" + object().name() + "': the object has no camera");
        return;
    }
    // Layers without an entry pass on what the table already held, 0 by default.
    for (int i = 0; i < 32; ++i) cam->layerCullDistances[std::size_t(i)] = distances[i];
}

SD_REGISTER_BEHAVIOUR(DistanceCameraCulling);

}  // namespace game
