#include "game/level/GateMarker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/render/CameraView.h"
#include "engine/ui/UiLayout.h"
#include "game/level/HudCameraScript.h"
#include "game/level/ShownGate.h"

namespace game {

SD_REGISTER_BEHAVIOUR(GateMarker);

namespace {
constexpr float kAimHeight = 3;         // metres above the gate's foot: the middle of its arch
constexpr float kInPicture = 0.03f;     // of the viewport: a gate this close to the edge counts as out
constexpr float kArrowReach = 17;       // design pixels from the plate's centre to the arrow's
constexpr float kTextShift = 8;         // and to the distance's, the other way
constexpr float kBesideTheCar = 2.5f;   // a gate behind: the marker this far aside for each step down
}  // namespace

void GateMarker::describe(sd::Fields& f) {
    f.field("marker", marker);
    f.field("arrow", arrow);
    f.field("distanceText", distanceText);
    f.field("viewCamera", viewCamera);
    f.field("checkpointColour", checkpointColour);
    f.field("finishColour", finishColour);
    f.field("edgeMargin", edgeMargin);
    f.field("bottomClear", bottomClear);
    f.field("topClear", topClear);
    f.field("target", target);
    f.field("edge", edge);
    f.field("angle", angle);
}

void GateMarker::hide() {
    edge = "none";
    if (sd::SceneObject* m = marker.get()) m->setActive(false);
}

void GateMarker::lateUpdate() {
    const ShownGate gate = shownGate();
    target = gate.object;
    sd::SceneObject* cam = viewCamera.get();
    sd::SceneObject* plate = marker.get();
    const HudCameraScript* hud = HudCameraScript::instance.get();
    if (!gate.object || !cam || !plate || !plate->uiRect() || (hud && hud->hasFinished())) return hide();
    const sd::Vec2 canvas = sd::uiCanvasSize(platform().screenWidth(), platform().screenHeight());
    const sd::Vec3 aim = gate.object->transform().position() + sd::Vec3(0, kAimHeight, 0);
    const sd::ViewportPoint seen = sd::worldToViewport(*cam, aim, canvas.x / canvas.y);
    if (seen.inView(kInPicture)) return hide();

    // The way to the gate on the screen, from its middle: towards where it would be drawn, or, for
    // a gate behind the camera, down and to its side.
    sd::Vec2 way;
    if (seen.depth > 0) {
        way = (seen.position - sd::Vec2(0.5f)) * canvas;
    } else {
        const sd::Vec3 to = aim - cam->transform().position();
        way = sd::Vec2(glm::dot(to, cam->transform().right()), -(std::abs(seen.depth) + canvas.y));
    }
    if (glm::length(way) < 1e-3f) way = sd::Vec2(0, -1);
    way = glm::normalize(way);
    angle = glm::degrees(std::atan2(way.x, way.y));

    // Where the marker goes: where that way meets the edge of its room; for a gate behind, on the
    // bottom edge beside the car (which fills the middle of the picture), on the gate's side.
    sd::Vec2 place = way;
    if (seen.depth <= 0) place = glm::normalize(sd::Vec2(std::copysign(std::max(std::abs(way.x), kBesideTheCar * -way.y), way.x), way.y));
    const sd::Vec2 lo(edgeMargin, bottomClear), hi(canvas.x - edgeMargin, canvas.y - topClear);
    const sd::Vec2 centre = (lo + hi) * 0.5f;
    const float tx = place.x > 0 ? (hi.x - centre.x) / place.x : place.x < 0 ? (lo.x - centre.x) / place.x : 1e9f;
    const float ty = place.y > 0 ? (hi.y - centre.y) / place.y : place.y < 0 ? (lo.y - centre.y) / place.y : 1e9f;
    const sd::Vec2 at = centre + place * std::min(tx, ty);
    edge = tx < ty ? (place.x > 0 ? "right" : "left") : (place.y > 0 ? "top" : "bottom");

    plate->setActive(true);
    plate->uiRect()->offset = at;
    if (sd::SceneObject* a = arrow.get()) {
        if (a->uiRect()) a->uiRect()->offset = way * kArrowReach;
        if (sd::Image* img = a->image()) {
            img->angle = angle;
            img->colour = gate.finish() ? finishColour : checkpointColour;
        }
    }
    if (sd::Text* t = distanceText.get()) {
        if (sd::SceneObject* o = distanceText.object().get(); o && o->uiRect()) o->uiRect()->offset = -way * kTextShift;
        const sd::Vec3 from = hud ? hud->transform().position() : cam->transform().position();
        const sd::Vec3 d = gate.object->transform().position() - from;
        t->text = std::to_string(int(std::lround(std::hypot(d.x, d.z)))) + " m";
    }
}

}  // namespace game
