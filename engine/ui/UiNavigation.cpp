/*
 * Moves a keyboard focus among the buttons and toggles on screen and clicks them by key. Each
 * update with a focus or a fresh key press lays the interface out again and keeps the controls
 * that the pointer could also reach. Directions are tried first, then select, then hotkeys, and at
 * most one of them acts per update. setFocus keeps the stored handle and the control's focused
 * flag, which the draw list reads, in step.
 */
#include "engine/ui/UiNavigation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Actions.h"

namespace sd {

namespace {

struct Direction {
    const char* action;
    Vec2 axis;
};
// The order is also the priority: if two directions go down in the same update, the earlier entry
// wins.
constexpr Direction kDirections[] = {
    {actions::kMenuUp, {0, 1}}, {actions::kMenuDown, {0, -1}}, {actions::kMenuLeft, {-1, 0}}, {actions::kMenuRight, {1, 0}}};
// A gap across the direction of travel weighs this many times a gap along it.
constexpr float kAcrossWeight = 4.0f;

bool interactableControl(const SceneObject& o) {
    if (const Button* b = o.button()) return b->interactable;
    if (const Toggle* t = o.toggle()) return t->interactable;
    return false;
}

// Decides only whether the arrows and select can use a control; one that is not navigable still
// answers its hotkeys.
bool navigable(const SceneObject& o) {
    if (const Button* b = o.button()) return b->navigable;
    if (const Toggle* t = o.toggle()) return t->navigable;
    return false;
}

const std::vector<std::string>* hotkeysOf(const SceneObject& o) {
    if (const Button* b = o.button()) return &b->hotkeys;
    if (const Toggle* t = o.toggle()) return &t->hotkeys;
    return nullptr;
}

void showFocus(SceneObject* o, bool on) {
    if (!o) return;
    if (Button* b = o->button()) b->focused = on;
    else if (Toggle* t = o->toggle()) t->focused = on;
}

// How far apart two intervals are (0 when they overlap).
float gap(float aMin, float aMax, float bMin, float bMax) { return std::max({0.0f, bMin - aMax, aMin - bMax}); }

// Top to bottom (y is up), then left to right; boxes whose centres are within half the smaller
// height of each other share a row.
bool readsBefore(const UiBox& a, const UiBox& b) {
    // With heights 40 and 30 the limit is 15, so centres 10 apart share a row and the left one
    // reads first. Sharing a row does not carry over from neighbour to neighbour, so use this for
    // a scan, not as an ordering for std::sort.
    const float dy = a.center().y - b.center().y;
    if (std::abs(dy) > 0.5f * std::min(a.size().y, b.size().y)) return dy > 0;
    return a.center().x < b.center().x;
}

const UiElement* firstInReadingOrder(const std::vector<UiElement>& controls) {
    const UiElement* first = nullptr;
    for (const UiElement& e : controls)
        if (!first || readsBefore(e.box, first->box)) first = &e;
    return first;
}

// The nearest control beyond `from` in direction `axis`, or null.
const UiElement* nearestToward(const std::vector<UiElement>& controls, const UiBox& from, const Vec2& axis) {
    const bool horizontal = axis.x != 0;
    const UiElement* best = nullptr;
    float bestScore = 0, bestDistance = 0;
    for (const UiElement& e : controls) {
        const Vec2 toward = e.box.center() - from.center();
        // Also skips the control being left, whose centre is at distance zero, and those level
        // with it.
        if (glm::dot(toward, axis) <= 0.5f) continue;  // not ahead
        const float along = horizontal ? gap(from.min.x, from.max.x, e.box.min.x, e.box.max.x)
                                       : gap(from.min.y, from.max.y, e.box.min.y, e.box.max.y);
        const float across = horizontal ? gap(from.min.y, from.max.y, e.box.min.y, e.box.max.y)
                                        : gap(from.min.x, from.max.x, e.box.min.x, e.box.max.x);
        // Going right, a control 100 away in the same row scores 100, while one 20 away but 30 off
        // the row scores 20 + 4 * 30 = 140 and loses.
        const float score = along + kAcrossWeight * across;
        const float distance = glm::length(toward);
        // Overlapping boxes can tie at score 0; the nearer centre then decides, and after that the
        // earlier element stays.
        if (!best || score < bestScore || (score == bestScore && distance < bestDistance)) {
            best = &e;
            bestScore = score;
            bestDistance = distance;
        }
    }
    return best;
}

const UiElement* find(const std::vector<UiElement>& controls, const SceneObject* o) {
    for (const UiElement& e : controls)
        if (e.object == o) return &e;
    return nullptr;
}

}  // namespace

std::vector<UiElement> UiKeyNavigator::reachable(Engine& engine) {
    // The hit test needs the whole layout, panels included: a control whose centre lies under a
    // pop-up is found covered and left out.
    const std::vector<UiElement> all = layoutUi(engine, uiCanvasOf(engine));
    std::vector<UiElement> out;
    for (const UiElement& e : all)
        if (interactableControl(*e.object) && uiTargetIn(all, e.box.center()) == e.object) out.push_back(e);
    return out;
}

void UiKeyNavigator::setFocus(SceneObject* object) {
    SceneObject* old = focused_.get();
    if (old == object) return;
    showFocus(old, false);
    focused_ = object ? object->ref() : ObjectRef();
    showFocus(object, true);
}

void UiKeyNavigator::clear() { setFocus(nullptr); }

void UiKeyNavigator::update(Engine& engine) {
    const Input& input = engine.input();
    // Skips the layout work when idle. With a focus it carries on even without a key, so that a
    // control that gets covered, disabled or removed loses its focus.
    if (!focused_.get() && !input.anyKeyDown()) return;  // nothing to keep up, nothing asked
    const std::vector<UiElement> controls = reachable(engine);
    std::vector<UiElement> focusable;
    for (const UiElement& e : controls)
        if (navigable(*e.object)) focusable.push_back(e);
    // Points into focusable, which must not change from here on. If the focus was lost, a
    // direction pressed in this same update starts again from the first control.
    const UiElement* current = find(focusable, focused_.get());
    if (!current) setFocus(nullptr);

    for (const Direction& d : kDirections) {
        if (!input.actionDown(d.action)) continue;
        const UiElement* next = current ? nearestToward(focusable, current->box, d.axis) : firstInReadingOrder(focusable);
        if (next) setFocus(next->object);
        // Returns even when nothing lies that way: the focus stays put, and the key does not also
        // fire a hotkey.
        return;
    }
    const bool clickPressed = input.actionDown(actions::kMenuSelect);
    if (clickPressed && current) {
        uiClick(engine, *current->object);
        return;
    }
    // Goes from the topmost control down, over controls rather than focusable, so that a shared
    // hotkey reaches the one in front.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        const std::vector<std::string>* keys = hotkeysOf(*it->object);
        if (keys && std::any_of(keys->begin(), keys->end(), [&](const std::string& k) { return input.actionDown(k); })) {
            uiClick(engine, *it->object);
            return;
        }
    }
    // Only reached with select when there is no focus and no hotkey took the key; the press then
    // places the focus without clicking.
    if (clickPressed)
        if (const UiElement* first = firstInReadingOrder(focusable)) setFocus(first->object);
}

}  // namespace sd
