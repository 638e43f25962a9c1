#include "components/common/ToastStack.h"

#include <algorithm>

#include "engine/ui/UiLayout.h"

namespace sd::comp {

namespace {

const Colour kPlate{0.11f, 0.13f, 0.19f, 1};
const Colour kLetters{1, 1, 1, 1};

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
    r.size = {kWidth, kHeight};
    Image& plate = o.addImage();
    plate.colour = kPlate;
    plate.radius = 10;
    plate.blocksPointer = false;
    Text& t = o.addText();
    t.fontSize = 15;
    t.colour = kLetters;
    o.addAudio();
    engine_.dontDestroyOnLoad(o);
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

void ToastStack::place(Toast& t, int index, double now, bool first) {
    SceneObject* o = t.object.get();
    if (!o) return;
    const float target = -(kTop + kStep * float(index));
    const float age = float(now - t.shownAt);
    // It glides up into a place that came free, and slides in from the right edge as it appears.
    t.y = first ? target : t.y + (target - t.y) * std::min(1.0f, engine_.time().unscaledDeltaTime() * 12);
    const float in = std::clamp(age / kSlideSeconds, 0.0f, 1.0f);
    const float slide = (1 - in) * (1 - in) * (kWidth + kMargin);
    o->uiRect()->offset = {-kMargin + slide, t.y};
    const float alpha = std::clamp((t.seconds - age) / kFadeSeconds, 0.0f, 1.0f);
    o->image()->colour.a = kPlate.a * alpha;
    o->text()->colour.a = kLetters.a * alpha;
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
    for (std::size_t i = 0; i < shown_.size(); ++i) place(shown_[i], int(i), now, false);
    while (shown_.size() < room && !queue_.empty()) {
        Toast t = std::move(queue_.front());
        queue_.erase(queue_.begin());
        SceneObject& o = objectFor(t.name);
        o.text()->text = t.text;
        o.setActive(true);
        t.object = o.ref();
        t.shownAt = now;
        if (!t.clip.empty()) o.audio()->playOneShot(t.clip);
        shown_.push_back(std::move(t));
        place(shown_.back(), int(shown_.size() - 1), now, true);
    }
}

}  // namespace sd::comp
