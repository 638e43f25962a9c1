/*
 * Shows the driven vehicle's speed as a number and as a coloured bar, refreshed every frame.
 * update() keeps the vehicle it found in vehicle_, reads its controller's speed into kmh, and
 * derives both text and segments from that one value.
 */
#include "game/level/Speedometer.h"

#include <algorithm>
#include <cmath>

#include "components/vehicle/VehicleController.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace game {

SD_REGISTER_BEHAVIOUR(Speedometer);

namespace {
sd::Colour mix(const sd::Colour& a, const sd::Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

void Speedometer::describe(sd::Fields& f) {
    f.field("speedText", speedText);
    f.field("segments", segments);
    f.field("fullScale", fullScale);
    f.field("lowColour", lowColour);
    f.field("midColour", midColour);
    f.field("highColour", highColour);
    f.field("offColour", offColour);
    f.field("kmh", kmh);
}

void Speedometer::update() {
    sd::SceneObject* car = vehicle_.get();
    // The search through the objects is repeated only when the kept vehicle is gone or hidden, as
    // after a change of car.
    if (!car || !car->activeInHierarchy()) {
        auto* controller = objects().findBehaviour<sd::vehicle::VehicleController>();
        car = controller ? &controller->object() : nullptr;
        vehicle_ = car;
    }
    auto* controller = car ? car->get<sd::vehicle::VehicleController>() : nullptr;
    kmh = controller ? int(std::lround(controller->speed() * 3.6f)) : 0;
    if (sd::Text* t = speedText.get()) t->text = std::to_string(kmh);
    const int n = int(segments.size());
    // lit is measured in segments; the floor of 1 on fullScale prevents a division by zero.
    const float lit = std::clamp(float(kmh) / std::max(fullScale, 1.0f), 0.0f, 1.0f) * float(n);
    for (int i = 0; i < n; ++i) {
        sd::SceneObject* s = segments[std::size_t(i)].get();
        if (!s || !s->image()) continue;
        const float along = n > 1 ? float(i) / float(n - 1) : 0;
        // The first half of the bar blends low to mid and the second mid to high, so along 0.75 is
        // halfway between mid and high.
        const sd::Colour on = along < 0.5f ? mix(lowColour, midColour, along * 2) : mix(midColour, highColour, along * 2 - 1);
        // A segment lights once the level passes its middle: 65 of 130 km/h over 10 segments gives
        // 5, lighting 0 to 4.
        s->image()->colour = float(i) + 0.5f < lit ? on : offColour;
    }
}

}  // namespace game
