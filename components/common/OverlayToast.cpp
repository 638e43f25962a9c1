/*
 * Keeps one reusable toast object and a real-time deadline for it; show sets both, and tick hides
 * the object once the deadline has passed.
 */
#include "components/common/OverlayToast.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiLayout.h"

namespace sd::comp {

void OverlayToast::show(sd::Engine& engine, const std::string& text, double seconds) {
    sd::SceneObject* toast = object_.get();
    if (!toast) {
        toast = &engine.createObject(name_);
        toast->setLayer(sd::kUiOverlayLayer);
        sd::UiRect& r = toast->addUiRect();
        r.anchor = {0.5f, 1.0f};
        r.pivot = {0.5f, 1.0f};
        r.offset = {0, offset_};
        r.size = {520, 70};
        toast->addImage().colour = {0.12f, 0.12f, 0.16f, 0.92f};
        toast->addText().fontSize = 18;
        engine.keepAcrossScenes(*toast);
        object_ = toast->ref();
    }
    toast->text()->text = text;
    toast->setActive(true);
    // A new show replaces the old deadline: 3 seconds asked at 10 ends at 13, but another 3 asked
    // at 12 ends at 15.
    hideAt_ = engine.time().realTimeExact() + seconds;
}

void OverlayToast::tick(sd::Engine& engine) {
    // A negative deadline means nothing is showing.
    if (hideAt_ >= 0 && engine.time().realTimeExact() >= hideAt_) hide();
}

void OverlayToast::hide() {
    // Hiding only deactivates the object, so the next show can use it again.
    if (sd::SceneObject* t = object_.get()) t->setActive(false);
    hideAt_ = -1;
}

}  // namespace sd::comp
