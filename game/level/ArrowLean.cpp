#include "game/level/ArrowLean.h"

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/level/HudCameraScript.h"

namespace game {

SD_REGISTER_BEHAVIOUR(ArrowLean);

void ArrowLean::describe(sd::Fields& f) {
    f.field("viewCamera", viewCamera);
    f.field("lean", lean);
}

void ArrowLean::lateUpdate() {
    // At the finish the way is done: the arrow goes, and the finish flag has the middle.
    const HudCameraScript* hud = HudCameraScript::instance.get();
    if (sd::MeshRenderer* r = object().meshRenderer()) r->enabled = !(hud && hud->hasFinished());
    sd::SceneObject* cam = viewCamera.get();
    sd::SceneObject* holder = object().parent();
    if (!cam || !holder) return;
    // How far the arrow points along the camera's view, on the ground: 1 straight away from it.
    sd::Vec3 pointing = holder->transform().forward(), view = cam->transform().forward();
    pointing.y = 0;
    view.y = 0;
    if (glm::length(pointing) < 1e-4f || glm::length(view) < 1e-4f) return;
    const float along = glm::dot(glm::normalize(pointing), glm::normalize(view));
    // A negative turn about X lifts the +Z tip.
    transform().setLocalEulerAngles(sd::Vec3(-lean * along, 0, 0));
}

}  // namespace game
