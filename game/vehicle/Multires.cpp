/*
 * Fits an interface object to the screen once, in start(), through the static helpers of
 * MultiresolutionObject.
 */
#include "game/vehicle/Multires.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Platform.h"
#include "game/vehicle/MultiresolutionObject.h"

namespace game {

void Multires::describe(sd::Fields& f) {
    f.field("x", x);
    f.field("y", y);
    f.field("render", render);
}

void Multires::start() {
    // Whatever the two fields held before, the design size is set back to 800 x 480 here.
    x = 800;
    y = 480;
    const float w = float(platform().screenWidth());
    const float h = float(platform().screenHeight());
    platform().setOrientation(sd::Orientation::LandscapeLeft);
    render = MultiresolutionObject::drawnPart(object());
    MultiresolutionObject::stretchX(transform(), x, y, w, h);
}

SD_REGISTER_BEHAVIOUR(Multires);

}  // namespace game
