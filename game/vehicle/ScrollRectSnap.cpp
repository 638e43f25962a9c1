/*
 * Magnifies the buttons near a marker. start() sizes the distance list and measures the spacing of
 * the first two buttons; fixedUpdate() then picks one of three sizes for each button from its
 * horizontal distance to the marker. The two larger sizes are eased into over several steps, while
 * the small one is set at once.
 */
#include "game/vehicle/ScrollRectSnap.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <cmath>


namespace game {

namespace {
// The anchored X of a UI element: its layout offset, or its local X when it is not laid out.
float anchoredX(const sd::SceneObject& o) {
    return o.uiRect() ? o.uiRect()->offset.x : o.transform().localPosition().x;
}

// The clamp makes a large speed x step land on the target size instead of overshooting it.
sd::Vec2 lerp2(const sd::Vec2& a, const sd::Vec2& b, float t) {
    t = sd::math::clamp01(t);
    return a + (b - a) * t;
}
}  // namespace

void ScrollRectSnap::describe(sd::Fields& f) {
    f.field("panel", panel);
    f.field("btn", btn);
    f.field("center", center);
    f.field("width", width);
    f.field("Height", Height);
    f.field("oldSize", oldSize);
    f.field("userSize", userSize);
    f.field("distance", distance);
    f.field("dragging", dragging);
    f.field("buttonDistance", buttonDistance);
    f.field("numberOfButon", numberOfButon);
    f.field("speed", speed);
}

void ScrollRectSnap::start() {
    distance.assign(btn.size(), 0.0f);
    if (btn.size() >= 2 && btn[0].sceneObject() && btn[1].sceneObject())
        buttonDistance = int(std::fabs(anchoredX(*btn[1].sceneObject()) - anchoredX(*btn[0].sceneObject())));
    else
        log().error("ScrollRectSnap on '" + object().name() + "': btn needs at least two buttons");
}

void ScrollRectSnap::fixedUpdate() {
    const sd::SceneObject* marker = center.get();
    if (!marker) return;
    const float step = time().deltaTime();  // the fixed step here
    // Keeps distance[i] valid below if the number of buttons has changed since start().
    if (distance.size() != btn.size()) distance.assign(btn.size(), 0.0f);
    for (std::size_t i = 0; i < btn.size(); ++i) {
        sd::SceneObject* b = btn[i].sceneObject();
        if (!b) continue;
        sd::Transform& t = b->transform();
        oldSize = sd::Vec2(t.localScale().x, t.localScale().y);
        userSize = sd::Vec2(width, Height);
        const float d = marker->transform().position().x - t.position().x;
        distance[i] = d;
        sd::Vec2 size;
        if (d >= -0.5f && d < 1.5f) {
            // Starting from the current scale makes this gradual: with speed 10 and a step of
            // 0.02, each step covers 0.2 of the remaining gap.
            size = lerp2(oldSize, sd::Vec2(width, Height), speed * step);
        } else if ((d > -2.5f && d < -0.5f) || (d > 1.5f && d < 2.5f)) {
            userSize = sd::Vec2(width - 0.5f, Height - 0.5f);
            size = lerp2(oldSize, userSize, speed * step);
        } else {
            // The current scale plays no part here, so the result is the same each step: with
            // width 1 and a step of 0.02, the blend is 0.3 and the X scale 1 - 2 x 0.3 = 0.4.
            size = lerp2(sd::Vec2(width, Height), sd::Vec2(-1, -1), 15 * step);
        }
        t.setLocalScale(sd::Vec3(size.x, size.y, 0));
    }
}

SD_REGISTER_BEHAVIOUR(ScrollRectSnap);

}  // namespace game
