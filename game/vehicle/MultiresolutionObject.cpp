/*
 * Widens or narrows interface objects to suit the screen's aspect ratio, and holds the arithmetic
 * that Multires uses too. The results are written over the current transform values, so a second
 * pass on the same object would stretch it again.
 */
#include "game/vehicle/MultiresolutionObject.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/Platform.h"


namespace game {

void MultiresolutionObject::describe(sd::Fields& f) {
    f.field("x", x);
    f.field("y", y);
    f.field("render", render);
}

void MultiresolutionObject::start() {
    x = 800;
    y = 480;
    platform().setOrientation(sd::Orientation::LandscapeLeft);
    const float w = float(platform().screenWidth());
    const float h = float(platform().screenHeight());
    render = drawnPart(object());
    stretchX(transform(), x, y, w, h);
}

// On a 1920 x 1080 screen a v of 1 goes 480, 0.6, 1152 and ends near 1.067; on an 800 x 480 screen
// it stays 1. The caller must rule out h = 0.
float MultiresolutionObject::stretch(float v, float designW, float designH, float w, float h) {
    float r = v * designH;
    r = r / designW;
    r = r * w;
    return r / h;
}

void MultiresolutionObject::stretchX(sd::Transform& t, float designW, float designH, float w, float h) {
    if (h <= 0) return;  // no screen yet: nothing to stretch to
    sd::Vec3 s = t.localScale();
    s.x = stretch(s.x, designW, designH, w, h);
    t.setLocalScale(s);
    sd::Vec3 p = t.localPosition();
    p.x = stretch(p.x, designW, designH, w, h);
    t.setLocalPosition(p);
}

// Unlike stretchX() this leaves the scale alone and always assumes the 800 x 480 design.
void MultiresolutionObject::MultiScaleX(sd::SceneObject& obj) {
    const sd::Platform& pf = obj.platform();
    const float h = float(pf.screenHeight());
    if (h <= 0) return;
    sd::Vec3 p = obj.transform().localPosition();
    p.x = stretch(p.x, 800, 480, float(pf.screenWidth()), h);
    obj.transform().setLocalPosition(p);
}

// The reference is to the object itself, not to its image or renderer, and is empty when it has
// neither.
sd::ObjectRef MultiresolutionObject::drawnPart(sd::SceneObject& obj) {
    return obj.image() || obj.meshRenderer() ? sd::ObjectRef(&obj) : sd::ObjectRef();
}

SD_REGISTER_BEHAVIOUR(MultiresolutionObject);

}  // namespace game
