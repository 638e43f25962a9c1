#include "components/vehicle/SurfaceGrip.h"

#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderData.h"

namespace sd::vehicle {

namespace {
struct Grip {
    std::string_view material;
    float factor;
};

// Made surfaces grip fully: the roads, and the stunt kit's boards, plates and kerbs, built to be
// driven flat out. Landscapes grip as the ground most of their flats are (a meadow's grass, a
// desert's sand).
constexpr Grip kGrips[] = {
    {"asphalt", 1.0f},          {"road", 1.0f},           {"kerb", 1.0f},            {"concrete", 1.0f},
    {"checker", 1.0f},          {"hazard", 1.0f},         {"metal", 1.0f},           {"wood", 1.0f},
    {"rock", 0.85f},            {"dirt", 0.75f},          {"grass", 0.7f},           {"sand", 0.65f},
    {"snow", 0.55f},            {"terrain_meadow", 0.7f}, {"terrain_desert", 0.65f}, {"terrain_snow", 0.55f},
    {"terrain_quarry", 0.75f},  {"terrain_city", 0.9f},   {"terrain_cliff", 0.7f},   {"terrain_junkyard", 0.7f},
    {"terrain_stadium", 0.7f},  {"terrain_docks", 0.9f},
};
}  // namespace

float surfaceGrip(const std::string& material) {
    for (const Grip& g : kGrips)
        if (g.material == material) return g.factor;
    return 1.0f;
}

float surfaceGripOf(const SceneObject* ground) {
    for (int depth = 0; ground && depth < 4; ++depth) {
        if (const MeshRenderer* r = ground->meshRenderer(); r && !r->material.empty()) return surfaceGrip(r->material);
        const Transform* parent = ground->transform().parent();
        ground = parent ? &parent->object() : nullptr;
    }
    return 1.0f;
}

}  // namespace sd::vehicle
