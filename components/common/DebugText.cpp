/*
 * Finds or builds a persistent one-line text object, using the caller's handle as the cache.
 */
#include "components/common/DebugText.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiLayout.h"

namespace sd::comp {

Text& debugText(Engine& engine, ObjectRef& slot, const char* name, Vec2 anchor, Colour colour) {
    SceneObject* o = slot.get();
    // An empty handle means not yet made, or gone since; an existing object keeps its first anchor
    // and colour.
    if (!o) {
        o = &engine.createObject(name);
        o->setLayer(kUiOverlayLayer);
        UiRect& r = o->addUiRect();
        r.anchor = anchor;
        r.size = {780, 30};
        Text& t = o->addText();
        t.fontSize = 16;
        t.colour = colour;
        engine.keepAcrossScenes(*o);
        slot = o->ref();
    }
    return *o->text();
}

}  // namespace sd::comp
