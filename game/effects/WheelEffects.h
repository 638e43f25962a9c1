#pragma once
// What a vehicle's tyres throw and leave behind, wheel by wheel, from the engine vehicle's wheel
// contacts: dust off loose ground (dirt, grass, sand, snow and the terrain's own surfaces), in the
// ground's colour and thicker with speed; smoke off a hard road while the tyre slides or the car
// brakes hard, with a dark skid mark laid under the tyre; spray where the tyre runs through water.
//
// The surface is the contacted object's: tagged "water" or with the renderer material "water" is
// water; the materials "dirt", "grass", "sand", "snow" and "terrain_*" are loose; anything else is
// a hard road. Water the tyres drive through (a trigger volume tagged or made of "water", over a
// river bed) sprays wherever a wheel is inside its collider (a box, or the box round a sphere).
// It runs on game time: a paused game throws nothing and lays nothing.
#include <array>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Handle.h"
#include "engine/core/Registry.h"
#include "game/effects/EffectSpawner.h"

namespace sd {
class SceneObject;
}

namespace game {

class WheelEffects : public sd::Behaviour {
    SD_BEHAVIOUR(WheelEffects)
public:
    enum class Surface { Hard, Loose, Water };

    float dustRate = 30;       // particles a second per wheel on loose ground at fullSpeed
    float minDustSpeed = 2.5f; // m/s below which the ground stays put
    float fullSpeed = 25;      // m/s at which dust and spray are at their thickest
    float smokeRate = 26;      // particles a second per wheel at a full slide
    float minSmokeSpeed = 3;   // m/s: a tyre sliding slower than this makes no smoke or mark
    float slideGrip = 0.8f;    // a tyre's grip (1: all of it) below which it counts as sliding
    float hardBrake = 0.6f;    // the share of full braking that counts as braking hard
    float splashRate = 45;     // particles a second per wheel in water at fullSpeed

    // The surface of a contacted object, and for loose ground the colour of its dust.
    static Surface surfaceOf(const sd::SceneObject* ground, sd::Vec4* dustTint = nullptr);
    static bool looseMaterial(std::string_view material, sd::Vec4* dustTint = nullptr);
    // Whether the object is water (tagged or made of it, or a part of such an object).
    static bool isWater(const sd::SceneObject& o);

    void describe(sd::Fields& f) override;
    void onDisable() override;
    void onTriggerEnter(sd::SceneObject& other) override;
    void update() override;

private:
    static constexpr int kMaxWheels = 8;
    struct Wheel {
        int track = -1;  // its skid-mark strip in the ground marks
        float dustCarry = 0, smokeCarry = 0, splashCarry = 0;
    };
    void liftAll();
    bool inWaterVolume(const sd::Vec3& point);

    // The water volumes the vehicle entered last (each is looked at only while it is shown).
    std::array<sd::ObjectRef, 2> waters_{};
    std::array<Wheel, kMaxWheels> wheels_{};
    EffectSpawner spawner_{11};
};

}  // namespace game
