/*
 * Works out where interface objects lie on the design canvas and uses the same rectangles to
 * decide what the pointer hits. layoutIn derives a child's Frame from its parent's; collect
 * applies it down the whole tree, while frameOf climbs to the root for a single object.
 * Hit-testing reads the draw-ordered list backwards, so the topmost element answers first.
 * UiPointerDispatcher compares the held flag of each update with the previous one to tell press,
 * drag, release and hover apart, so updates must arrive in order.
 */
#include "engine/ui/UiLayout.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace sd {
namespace {

bool isUiObject(const SceneObject& o) {
    return o.uiRect() || o.text() || o.image() || o.button() || o.toggle();
}

// The rectangle children lay out in, and the scale they inherit.
struct Frame {
    UiBox box;
    Vec2 scale{1, 1};
};

Frame layoutIn(const SceneObject& o, const Frame& parent) {
    const Vec2 ownScale(o.transform().localScale().x, o.transform().localScale().y);
    const UiRect* r = o.uiRect();
    Frame f;
    f.scale = parent.scale * ownScale;
    UiBox box;
    Vec2 pivotPoint;
    // The parent's box already includes the scales above it, so here and for a stretched rectangle
    // only the object's own scale remains to be applied.
    if (!r) {  // fills the parent, scaled about its centre
        box = parent.box;
        pivotPoint = box.center();
    } else if (r->stretch) {
        box = parent.box;
        pivotPoint = box.min + r->pivot * box.size();
    } else {
        // On an 800 x 480 parent at scale 1, an object of 200 x 100 with anchor and pivot 0.5 and
        // no offset has its pivot at (400, 240) and spans (300, 190) to (500, 290). An own scale
        // of 0.5 then shrinks it to (350, 215) to (450, 265).
        const Vec2 anchorPoint = parent.box.min + r->anchor * parent.box.size();
        pivotPoint = anchorPoint + r->offset * parent.scale;
        const Vec2 size = r->size * parent.scale;
        box.min = pivotPoint - r->pivot * size;
        box.max = box.min + size;
    }
    // Own scale about the pivot.
    box.min = pivotPoint + (box.min - pivotPoint) * ownScale;
    box.max = pivotPoint + (box.max - pivotPoint) * ownScale;
    // A negative scale swaps the corners. Putting them back in order matters because contains and
    // empty rely on min being below max; f.scale keeps its sign.
    if (box.min.x > box.max.x) std::swap(box.min.x, box.max.x);
    if (box.min.y > box.max.y) std::swap(box.min.y, box.max.y);
    f.box = box;
    return f;
}

// Does not look at whether the object is active, so an inactive one gets a rectangle here although
// layoutUi leaves it out.
Frame frameOf(const SceneObject& o, const Vec2& canvas) {
    const SceneObject* p = o.parent();
    Frame parent = p ? frameOf(*p, canvas) : Frame{UiBox{{0, 0}, canvas}, {1, 1}};
    if (!isUiObject(o)) return parent;  // a plain grouping object passes its frame on
    return layoutIn(o, parent);
}

void collect(SceneObject& o, const Frame& parent, std::vector<UiElement>& out, std::vector<UiElement>& overlay,
             bool inOverlay) {
    if (!o.activeInHierarchy()) return;
    // Once an ancestor is on the overlay layer the whole branch goes to the overlay list, whatever
    // layers the descendants have.
    const bool overlayRoot = !inOverlay && o.layer() == kUiOverlayLayer;
    std::vector<UiElement>& sink = (inOverlay || overlayRoot) ? overlay : out;
    Frame f = parent;
    if (isUiObject(o)) {
        f = layoutIn(o, parent);
        // An empty box is not listed, but its children are still visited: a fixed-size child of a
        // zero-size parent can have an area of its own.
        if (!f.box.empty()) sink.push_back({&o, f.box, f.scale});
    }
    for (int i = 0; i < o.childCount(); ++i)
        if (SceneObject* c = o.child(i)) collect(*c, f, out, overlay, inOverlay || overlayRoot);
}

bool isTarget(const SceneObject& o) {
    return (o.image() && o.image()->blocksPointer) || o.button() || o.toggle();
}

// Separate from isTarget: a button that is not interactable still stops the pointer, but without
// behaviours it leaves the event to an ancestor.
bool handlesPointer(const SceneObject& o) {
    if (o.button() && o.button()->interactable) return true;
    if (o.toggle() && o.toggle()->interactable) return true;
    return !o.behaviours().empty();
}

template <class F>
void forBehaviours(SceneObject* o, F&& f) {
    if (!o) return;
    // Copy the list: a handler may add behaviours.
    std::vector<Behaviour*> list;
    for (const auto& b : o->behaviours()) list.push_back(b.get());
    // A handler may destroy the object. The handle is checked before each call, so the copied
    // pointers are dropped once it gives null.
    ObjectRef keep(o);
    for (Behaviour* b : list) {
        if (!keep.get()) return;
        if (b->isActiveAndEnabled()) f(*b);
    }
}

}  // namespace

Vec2 uiCanvasSize(int w, int h) {
    if (w <= 0 || h <= 0) return {kDesignWidth, kDesignHeight};
    // A 1600 x 800 screen has aspect 2, wider than the design's 1.67, so the canvas becomes 960 x
    // 480; uiScale gives 1.67, which maps it back onto the full screen.
    const float aspect = float(w) / float(h);
    const float design = kDesignWidth / kDesignHeight;
    if (aspect >= design) return {kDesignHeight * aspect, kDesignHeight};
    return {kDesignWidth, kDesignWidth / aspect};
}

float uiScale(int w, int h) {
    if (w <= 0 || h <= 0) return 1;
    return std::min(float(w) / kDesignWidth, float(h) / kDesignHeight);
}

UiBox uiBoxOf(const SceneObject& object, const Vec2& canvas) { return frameOf(object, canvas).box; }

Vec2 uiCanvasOf(Engine& engine) {
    return uiCanvasSize(engine.platform().screenWidth(), engine.platform().screenHeight());
}

std::vector<UiElement> layoutUi(Engine& engine, const Vec2& canvas) {
    std::vector<UiElement> out, overlay;
    const Frame screen{UiBox{{0, 0}, canvas}, {1, 1}};
    std::vector<SceneObject*> roots = engine.rootObjects();
    std::stable_sort(roots.begin(), roots.end(),
                     [](const SceneObject* a, const SceneObject* b) { return a->creationIndex() < b->creationIndex(); });
    for (SceneObject* root : roots)
        if (root) collect(*root, screen, out, overlay, false);
    // Appending the overlay last puts it on top both for painting and for hit-testing.
    out.insert(out.end(), overlay.begin(), overlay.end());
    return out;
}

SceneObject* uiTargetIn(const std::vector<UiElement>& elements, const Vec2& point) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!isTarget(*it->object) || !it->box.contains(point)) continue;
        // The search stops at the topmost target whether or not anyone takes the event, so null
        // can mean a swallowed event as well as empty space.
        for (SceneObject* o = it->object; o; o = o->parent())
            if (handlesPointer(*o)) return o;
        return nullptr;  // a bare panel: swallows the event
    }
    return nullptr;
}

SceneObject* uiTargetAt(Engine& engine, const Vec2& point) { return uiTargetIn(layoutUi(engine, uiCanvasOf(engine)), point); }

bool uiClick(Engine& engine, SceneObject& object) { return pressButton(engine, object) || clickToggle(engine, object); }

void UiPointerDispatcher::setHovered(SceneObject* object) {
    SceneObject* old = hovered_.get();
    if (old == object) return;
    if (old && old->button()) old->button()->hovered = false;
    hovered_ = ObjectRef(object);
    if (object && object->button()) object->button()->hovered = true;
}

void UiPointerDispatcher::update(Engine& engine, const Vec2& position, bool held) {
    const Vec2 delta = position - lastPosition_;
    lastPosition_ = position;
    PointerEvent e{position, delta, 0};

    if (held && !wasHeld_) {
        wasHeld_ = true;
        dragging_ = false;
        downPosition_ = position;
        // The target is fixed at the press: drags and the release go to it even after the pointer
        // has left its rectangle.
        SceneObject* target = uiTargetAt(engine, position);
        pressed_ = ObjectRef(target);
        setHovered(target);
        if (target && target->button() && target->button()->interactable) target->button()->held = true;
        forBehaviours(target, [&](Behaviour& b) { b.onPointerDown(e); });
        return;
    }
    if (held) {
        SceneObject* target = pressed_.get();
        if (!target) return;
        // Moving from (100, 100) to (104, 104) is 5.66 and not yet a drag; (105, 104) is 6.4 and
        // starts one. After that it stays a drag even if the pointer comes back.
        if (!dragging_ && glm::length(position - downPosition_) >= kDragThreshold) {
            dragging_ = true;
            forBehaviours(target, [&](Behaviour& b) { b.onBeginDrag(e); });
        }
        if (dragging_ && (delta.x != 0 || delta.y != 0)) forBehaviours(target, [&](Behaviour& b) { b.onDrag(e); });
        return;
    }
    if (wasHeld_) {
        wasHeld_ = false;
        SceneObject* target = pressed_.get();
        // Cleared before the handlers run, so pressed() is already null inside onPointerUp and
        // onEndDrag.
        pressed_ = ObjectRef();
        if (target && target->button()) target->button()->held = false;
        forBehaviours(target, [&](Behaviour& b) { b.onPointerUp(e); });
        if (dragging_) forBehaviours(target, [&](Behaviour& b) { b.onEndDrag(e); });
        dragging_ = false;
        // The layout is made afresh because the handlers may have changed it. A drag released over
        // the object it began on also counts as a click.
        if (target && uiTargetAt(engine, position) == target) uiClick(engine, *target);
    }
    // Reached only with the pointer up; during a hold the hover stays with the object that was
    // pressed.
    setHovered(uiTargetAt(engine, position));
}

// Behaviours get the same closing calls, in the same order, as on a release. If the pointer is
// still down at the next update, that counts as a new press.
void UiPointerDispatcher::cancel(Engine& engine) {
    if (SceneObject* target = pressed_.get()) {
        if (target->button()) target->button()->held = false;
        PointerEvent e{lastPosition_, {0, 0}, 0};
        forBehaviours(target, [&](Behaviour& b) { b.onPointerUp(e); });
        if (dragging_) forBehaviours(target, [&](Behaviour& b) { b.onEndDrag(e); });
    }
    pressed_ = ObjectRef();
    wasHeld_ = false;
    dragging_ = false;
    setHovered(nullptr);
}

}  // namespace sd
