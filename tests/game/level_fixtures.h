#pragma once
// The real "GamePlay" scene on real physics, with a few moves a test needs: put the vehicle into a
// zone or against a prop, step frames, read the outcome.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "components/vehicle/RacingLine.h"
#include "components/vehicle/VehicleController.h"
#include "engine/core/Engine.h"
#include "game/foundation/PrefKeys.h"
#include "game/level/HudCameraScript.h"

namespace level_test {

constexpr float kFrame = 1.0f / 30.0f;

struct LevelScene {
    sd::Engine engine;
    bool ok = false;
    float rideY = 0;  // the spawn pose's height: the car's body on its wheels
    float ride = 0;   // the spawn pose's height over the road at the start

    explicit LevelScene(int vehicle = 1, int level = 1) {
        engine.prefs().setInt(game::keys::Vehicle, vehicle);
        engine.prefs().setInt(game::keys::Level, level);
        ok = engine.start("GamePlay");
        if (!ok) {
            for (const auto& l : engine.log().lines()) ADD_FAILURE() << l;
            return;
        }
        if (!game::HudCameraScript::instance) {
            ADD_FAILURE() << "no level controller in GamePlay";
            ok = false;
            return;
        }
        rideY = car().transform().position().y;
        if (const sd::Transform* start = this->level().startPoint.get()) ride = rideY - start->position().y;
    }

    game::HudCameraScript& hud() { return *game::HudCameraScript::instance.get(); }
    sd::SceneObject& car() { return hud().target.get()->object(); }
    sd::vehicle::VehicleController& controller() { return *car().get<sd::vehicle::VehicleController>(); }
    const game::LevelInfo& level() { return *hud().currentLevel(); }
    std::string outcome() { return engine.prefs().getString(game::keys::GameOver); }

    void run(double seconds, float frame = kFrame) {
        for (long i = 0, n = std::lround(seconds / frame); i < n; ++i) engine.frame(frame);
    }

    // Frames until the run has an outcome (the results scene is then due at the next frame) or
    // `limit` seconds have passed; the seconds it took.
    double runUntilOutcome(double limit, float frame = kFrame) {
        const double t0 = engine.time().realTimeExact();
        while (outcome().empty() && engine.time().realTimeExact() - t0 < limit) engine.frame(frame);
        return engine.time().realTimeExact() - t0;
    }

    // The n-th object of that name under the level's root "Level N" (any depth), or null.
    sd::SceneObject* part(const std::string& name, int n = 0) {
        sd::SceneObject* root = hud().CurrentEndPoint.get() ? hud().CurrentEndPoint.get()->parent() : nullptr;
        return root ? find(*root, name, n) : nullptr;
    }

    // The car at rest on its wheels `back` metres short of the object along +Z, heading +Z: 0 puts
    // its centre on the object's spot.
    // The road rises and falls with the land: the car stands on the road at that spot (the height
    // of the nearest point of the level's racing line).
    void placeCar(const sd::SceneObject& at, float back = 0) {
        const sd::Vec3 p = at.transform().position();
        controller().resetTo(sd::Vec3(p.x, roadHeight(p.x, p.z - back) + ride, p.z - back), sd::Quat(1, 0, 0, 0));
    }
    float roadHeight(float x, float z) {
        sd::vehicle::RacingLine* line = sd::vehicle::RacingLine::active(engine.objects());
        if (!line || line->world().empty()) return rideY - ride;
        float best = 1e30f, y = rideY - ride;
        for (const sd::Vec3& q : line->world()) {
            const float d = (q.x - x) * (q.x - x) + (q.z - z) * (q.z - z);
            if (d < best) best = d, y = q.y;
        }
        return y;
    }
    // The car's front `gap` metres short of the object's centre.
    void placeCarNoseAt(const sd::SceneObject& at, float gap) {
        const sd::Collider* c = car().collider();
        placeCar(at, c->center.z + c->size.z / 2 + gap);
    }

private:
    static sd::SceneObject* find(sd::SceneObject& o, const std::string& name, int& n) {
        for (int i = 0; i < o.childCount(); ++i) {
            sd::SceneObject* c = o.child(i);
            if (!c) continue;
            if (c->name() == name && n-- == 0) return c;
            if (sd::SceneObject* deeper = find(*c, name, n)) return deeper;
        }
        return nullptr;
    }
};

}  // namespace level_test
