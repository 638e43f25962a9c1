/*
 * Watches the text on its own object and restarts a short animation whenever a new one appears.
 * `start` takes the text's colour and shadow as the baseline, `pop` resets `age_` and picks colour
 * and sound, and `update` derives scale and alpha from `age_`, which stays negative until the
 * first pop.
 */
#include "game/level/CountdownPop.h"

#include <algorithm>

#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

SD_REGISTER_BEHAVIOUR(CountdownPop);

void CountdownPop::describe(sd::Fields& f) {
    f.field("beep", beep);
    f.field("goBeep", goBeep);
    f.field("goText", goText);
    f.field("coveredBy", coveredBy);
    f.field("goColour", goColour);
    f.field("popScale", popScale);
    f.field("popSeconds", popSeconds);
    f.field("holdSeconds", holdSeconds);
    f.field("fadeTo", fadeTo);
    f.field("pops", pops);
}

bool CountdownPop::covered() const {
    const sd::SceneObject* c = coveredBy.get();
    return c && c->activeInHierarchy();
}

void CountdownPop::start() {
    if (sd::Text* t = object().text()) {
        // Remembering the first text keeps it from popping as new; if it starts out covered,
        // `wasCovered_` makes it pop once uncovered.
        last_ = t->text;
        colour_ = t->colour;
        shown_ = colour_;
        shadowAlpha_ = t->shadow.a;
    }
    wasCovered_ = covered();
}

void CountdownPop::pop(sd::Text& t) {
    ++pops;
    age_ = 0;
    const bool go = t.text == goText;
    shown_ = go ? goColour : colour_;
    if (sd::AudioSource* a = object().audio()) a->playOneShot(go && !goBeep.empty() ? goBeep : beep);
}

void CountdownPop::update() {
    sd::Text* t = object().text();
    if (!t) return;
    const bool coveredNow = covered();
    if (!coveredNow && !t->text.empty() && (t->text != last_ || wasCovered_)) pop(*t);
    last_ = t->text;
    wasCovered_ = coveredNow;
    if (age_ < 0) return;
    age_ += time().unscaledDeltaTime();
    const float in = std::clamp(age_ / popSeconds, 0.0f, 1.0f);
    // A cubic ease-out: with 1.8 over 0.25 s, the scale 0.125 s in is 1 + 0.8 * 0.125 = 1.1.
    const float scale = 1 + (popScale - 1) * (1 - in) * (1 - in) * (1 - in);
    transform().setLocalScale(sd::Vec3(scale, scale, 1));
    const float out = std::clamp((age_ - holdSeconds) / std::max(1 - holdSeconds, 0.01f), 0.0f, 1.0f);
    // Full strength comes halfway through the pop; the fade then runs from `holdSeconds` to 1 s,
    // where a `fadeTo` of 0.2 leaves 0.2.
    const float alpha = std::min(in * 2, 1.0f) * (1 - (1 - fadeTo) * out);
    t->colour = {shown_.r, shown_.g, shown_.b, shown_.a * alpha};
    t->shadow.a = shadowAlpha_ * alpha;
}

}  // namespace game
