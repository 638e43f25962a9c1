// The effects and prop indicators of the real "GamePlay" scene, as the player would see them: each
// prop indicator the tally shows has a mesh to draw, stands clear of the car's body and of the other
// markers, and lies in the chase camera's view, not hidden behind the car; each effect the trigger
// handling shows throws its particles from a point in that view; whichever way the car faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/RenderData.h"
#include "game/effects/ParticleEffect.h"
#include "game/level/GetPoints.h"
#include "game/level/checkp.h"
#include "level_fixtures.h"

namespace {

using level_test::LevelScene;

// The world box round what the renderer would draw of the object; none when it has nothing to draw.
std::optional<sd::Bounds> drawnBounds(const sd::SceneObject& o) {
    const sd::MeshFilter* f = o.meshFilter();
    const sd::MeshRenderer* r = o.meshRenderer();
    if (!f || !f->mesh || f->mesh->indices.empty() || !r || !r->enabled || r->colour.a <= 0) return std::nullopt;
    const sd::Bounds& b = f->mesh->bounds();
    const sd::Mat4 m = o.transform().localToWorldMatrix();
    sd::Bounds w{sd::Vec3(1e9f), sd::Vec3(-1e9f)};
    for (int i = 0; i < 8; ++i) {
        const sd::Vec3 local(i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z);
        const sd::Vec3 p(m * sd::Vec4(local, 1));
        w.min = glm::min(w.min, p);
        w.max = glm::max(w.max, p);
    }
    return w;
}

bool overlap(const sd::Bounds& a, const sd::Bounds& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y && a.min.z < b.max.z &&
           b.min.z < a.max.z;
}

// Whether the segment from `from` to `to` passes through the box (slab test).
bool segmentHits(const sd::Vec3& from, const sd::Vec3& to, const sd::Bounds& box) {
    float t0 = 0, t1 = 1;
    for (int k = 0; k < 3; ++k) {
        const float d = to[k] - from[k];
        if (std::abs(d) < 1e-6f) {
            if (from[k] < box.min[k] || from[k] > box.max[k]) return false;
            continue;
        }
        float a = (box.min[k] - from[k]) / d, b = (box.max[k] - from[k]) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

sd::SceneObject* childNamed(sd::SceneObject& o, const std::string& name) {
    for (int i = 0; i < o.childCount(); ++i)
        if (sd::SceneObject* c = o.child(i); c && c->name() == name) return c;
    return nullptr;
}

TEST(LevelEffects, EveryEffectAndIndicatorIsDrawnAboveTheCarInTheChaseCamerasView) {
    for (int vehicle = 1; vehicle <= 6; ++vehicle) {
        SCOPED_TRACE("vehicle " + std::to_string(vehicle));
        LevelScene s(vehicle, 1);
        ASSERT_TRUE(s.ok);
        // The objects the handlers show, taken from their own fields.
        const auto* trig = s.car().get<game::checkp>();
        const auto* tally = s.car().get<game::GetPoints>();
        ASSERT_TRUE(trig && tally);
        std::vector<sd::ObjectRef> markers = trig->particls;
        for (const sd::ObjectRef* r : {&trig->coinparticle, &trig->winparticle, &trig->losep, &tally->foot, &tally->tri, &tally->vlc})
            markers.push_back(*r);
        ASSERT_EQ(markers.size(), 8u);
        for (const sd::ObjectRef& m : markers) {
            ASSERT_NE(m.get(), nullptr);
            m.get()->setActive(true);
        }
        // Shown at the same time as some of them: the flag raised at the finish, the guide arrow's body.
        sd::SceneObject* flag = s.car().child(0);
        sd::SceneObject* arrow = s.engine.findByName("GuideArrowMesh");
        sd::SceneObject* body = childNamed(s.car(), "Body");
        ASSERT_TRUE(flag && arrow && body);
        flag->setActive(true);
        EXPECT_NE(flag->get<game::ParticleEffect>(), nullptr) << "the finish shows nothing";
        sd::SceneObject* cameraObject = s.hud().OutSideCamera.get();
        ASSERT_TRUE(cameraObject && cameraObject->camera());
        const float tanHalf = std::tan(cameraObject->camera()->fieldOfView * 0.5f * sd::math::kDeg2Rad);
        const float aspect = 4.0f / 3.0f;  // the narrowest window the view should still fit

        const sd::Vec3 spawn = s.car().transform().position();
        for (const float heading : {0.0f, 90.0f, 180.0f, 270.0f}) {
            SCOPED_TRACE("heading " + std::to_string(int(heading)));
            s.controller().resetTo(spawn, sd::math::angleAxis(heading, sd::math::kUp));
            s.run(2.0);  // the car settles on its wheels and the camera swings round behind it
            const std::optional<sd::Bounds> bodyDrawn = drawnBounds(*body);
            ASSERT_TRUE(bodyDrawn);
            const sd::Bounds bodyBox = *bodyDrawn;
            const sd::Vec3 eye = cameraObject->transform().position();
            std::vector<std::pair<std::string, sd::Bounds>> drawn;
            for (const sd::ObjectRef& ref : markers) {
                const sd::SceneObject& m = *ref.get();
                SCOPED_TRACE(m.name());
                ASSERT_TRUE(m.activeInHierarchy()) << "shown but a parent hides it";
                const auto inView = [&](const sd::Vec3& p, const char* what) {
                    const sd::Vec3 v = cameraObject->transform().inverseTransformPoint(p);
                    ASSERT_GT(v.z, cameraObject->camera()->nearClip) << what << " behind the camera";
                    EXPECT_LT(std::abs(v.y), v.z * tanHalf) << what << " above or below the view";
                    EXPECT_LT(std::abs(v.x), v.z * tanHalf * aspect) << what << " beside the view";
                };
                if (m.get<game::ParticleEffect>()) {
                    inView(m.transform().position(), "its particles' source");
                    continue;
                }
                const std::optional<sd::Bounds> mesh = drawnBounds(m);
                ASSERT_TRUE(mesh) << "nothing to draw";
                const sd::Bounds box = *mesh;
                EXPECT_FALSE(overlap(box, bodyBox)) << "inside the car's body";
                EXPECT_FALSE(segmentHits(eye, box.center(), bodyBox)) << "behind the car's body from the camera";
                for (int i = 0; i < 8; ++i) {
                    const sd::Vec3 corner(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                                          i & 4 ? box.max.z : box.min.z);
                    inView(corner, "a corner");
                }
                drawn.emplace_back(m.name(), box);
            }
            for (sd::SceneObject* other : {arrow}) {
                const std::optional<sd::Bounds> box = drawnBounds(*other);
                ASSERT_TRUE(box) << other->name();
                drawn.emplace_back(other->name(), *box);
            }
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                for (std::size_t j = i + 1; j < drawn.size(); ++j) {
                    // The arrow's body goes as the flag goes up at the finish: never seen together.
                    if (drawn[i].first == flag->name() && drawn[j].first == arrow->name()) continue;
                    EXPECT_FALSE(overlap(drawn[i].second, drawn[j].second)) << drawn[i].first << " and " << drawn[j].first;
                }
            }
        }
    }
}

}  // namespace
