#include "components/common/ToastStack.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/UiLayout.h"

namespace sd::comp {

namespace {

const Colour kPlate{0.11f, 0.13f, 0.19f, 1};
const Colour kLetters{1, 1, 1, 1};
const Colour kAccent{1, 0.78f, 0.28f, 1};
constexpr float kFontSize = 17;

}  // namespace

ToastStack::ToastStack(Engine& engine) : engine_(engine) {}

SceneObject& ToastStack::objectFor(const std::string& name) {
    // A hidden toast of that name is used again; the objects stay, so a reference to one holds.
    for (SceneObject* o : engine_.allObjects())
        if (o && o->persistent() && o->name() == name && !o->activeSelf() && o->layer() == kUiOverlayLayer && o->image())
            return *o;
    SceneObject& o = engine_.createObject(name);
    o.setLayer(kUiOverlayLayer);
    UiRect& r = o.addUiRect();
    r.anchor = {1, 1};
    r.pivot = {1, 1};
    r.size = {kWidth, kLineHeight};
    Image& plate = o.addImage();
    plate.colour = kPlate;
    plate.radius = 10;
    plate.blocksPointer = false;
    Text& t = o.addText();
    t.fontSize = kFontSize;
    t.colour = kLetters;
    o.addAudio();
    // A warm stripe down its left edge marks it out from the game's own panels.
    SceneObject& stripe = engine_.createObject(name + " Stripe", &o);
    UiRect& sr = stripe.addUiRect();
    sr.anchor = {0, 0.5f};
    sr.pivot = {0, 0.5f};
    sr.offset = {6, 0};
    sr.size = {5, kLineHeight - 16};
    Image& si = stripe.addImage();
    si.colour = kAccent;
    si.radius = 2.5f;
    si.blocksPointer = false;
    engine_.keepAcrossScenes(o);
    return o;
}

void ToastStack::show(const std::string& text, const AudioClip& clip, const std::string& name, float seconds) {
    Toast t;
    t.text = text;
    t.name = name;
    t.clip = clip;
    t.seconds = seconds;
    queue_.push_back(std::move(t));
    tick(engine_);
}

void ToastStack::dismiss(const std::string& name) {
    std::erase_if(queue_, [&](const Toast& t) { return t.name == name; });
    std::erase_if(shown_, [&](const Toast& t) {
        if (t.name != name) return false;
        if (SceneObject* o = t.object.get()) o->setActive(false);
        return true;
    });
}

std::vector<std::string> ToastStack::shown() const {
    std::vector<std::string> out;
    for (const Toast& t : shown_) out.push_back(t.text);
    return out;
}

bool ToastStack::layerUp() {
    // A layer is a full-screen image over some of the interface (a scene's own background, with
    // nothing under it, is none); the toasts themselves do not count.
    const Vec2 canvas = uiCanvasOf(engine_);
    bool below = false;
    for (const UiElement& e : layoutUi(engine_, canvas)) {
        const SceneObject& o = *e.object;
        bool toast = false;
        for (const Toast& t : shown_) toast = toast || t.object.get() == &o;
        if (toast) continue;
        const Image* img = o.image();
        const bool full = e.box.min.x <= 0.5f && e.box.min.y <= 0.5f && e.box.max.x >= canvas.x - 0.5f &&
                          e.box.max.y >= canvas.y - 0.5f;
        if (below && full && img && img->colour.a >= 0.5f && img->blocksPointer) return true;
        below = below || (img && img->colour.a > 0) || o.text() || o.button() || o.toggle();
    }
    return false;
}

// A line's height, and a line more for each further line: those the text breaks itself, and those a
// long line wraps into (its letters at about half their size each across the toast's width).
float ToastStack::heightOf(const std::string& text) {
    const float room = kWidth - 30;
    int lines = 0;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const float width = float(end - from) * kFontSize * 0.55f;
        lines += std::max(1, int(std::ceil(width / room)));
        from = end + 1;
    }
    return kLineHeight + kMoreLine * float(lines - 1);
}

void ToastStack::place(Toast& t, float top, double now, bool first) {
    SceneObject* o = t.object.get();
    if (!o) return;
    const float target = -top;
    const float age = float(now - t.shownAt);
    // It glides up into a place that came free, and slides in from the right edge as it appears.
    t.y = first ? target : t.y + (target - t.y) * std::min(1.0f, engine_.time().unscaledDeltaTime() * 12);
    const float in = std::clamp(age / kSlideSeconds, 0.0f, 1.0f);
    const float slide = (1 - in) * (1 - in) * (kWidth + kMargin);
    o->uiRect()->offset = {-kMargin + slide, t.y};
    const float alpha = std::clamp((t.seconds - age) / kFadeSeconds, 0.0f, 1.0f);
    o->image()->colour.a = kPlate.a * alpha;
    o->text()->colour.a = kLetters.a * alpha;
    for (int i = 0; i < o->childCount(); ++i)
        if (SceneObject* c = o->child(i); c && c->image()) c->image()->colour.a = kAccent.a * alpha;
}

void ToastStack::tick(Engine& engine) {
    if (shown_.empty() && queue_.empty()) return;
    const double now = engine.time().awakeRealTimeExact();
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (now - it->shownAt >= it->seconds || !it->object.get()) {
            if (SceneObject* o = it->object.get()) o->setActive(false);
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    // Under a full-screen layer only the top place stays clear of its dialog: the others step back.
    const std::size_t room = shown_.size() + queue_.size() > 1 && layerUp() ? 1 : std::size_t(kMostShown);
    while (shown_.size() > room) {
        Toast back = std::move(shown_.back());
        shown_.pop_back();
        if (SceneObject* o = back.object.get()) o->setActive(false);
        back.object = ObjectRef();
        queue_.insert(queue_.begin(), std::move(back));
    }
    float top = kTop;
    for (Toast& t : shown_) {
        place(t, top, now, false);
        top += heightOf(t.text) + kGap;
    }
    while (shown_.size() < room && !queue_.empty()) {
        Toast t = std::move(queue_.front());
        queue_.erase(queue_.begin());
        SceneObject& o = objectFor(t.name);
        const float h = heightOf(t.text);
        o.text()->text = t.text;
        o.uiRect()->size = {kWidth, h};
        if (SceneObject* stripe = o.child(0); stripe && stripe->uiRect()) stripe->uiRect()->size.y = h - 16;
        o.setActive(true);
        t.object = o.ref();
        t.shownAt = now;
        if (!t.clip.empty()) o.audio()->playOneShot(t.clip);
        shown_.push_back(std::move(t));
        place(shown_.back(), top, now, true);
        top += h + kGap;
    }
}

}  // namespace sd::comp
