#include "game/world/StuntLoop.h"

#include <vector>

#include "engine/core/SceneObject.h"
#include "game/look/LoopPath.h"
#include "game/world/SurfaceMesh.h"

namespace game {

using sd::Vec3;

SD_REGISTER_BEHAVIOUR(StuntLoop);

namespace {
constexpr int kSteps = 96;
constexpr float kWall = 0.9f;  // metres the edge walls stand above the track
}  // namespace

void StuntLoop::describe(sd::Fields& f) {
    f.field("width", width);
    f.field("height", height);
    f.field("shift", shift);
}

void StuntLoop::wake() {
    if (!object().meshFilter()) object().addMeshFilter().mesh = sd::makeMeshByShape("loop", Vec3(width, height, shift));
    if (!object().meshRenderer()) object().addMeshRenderer().material = "metal";
    // What the car drives on: the track's face and the inner faces of its edge walls, nothing
    // behind them (a body pressed through a face is pushed back the way it came).
    const std::vector<Vec3> centre = loopCentreLine(height, shift, kSteps), inward = loopInward(height, kSteps);
    SurfaceMesh track("loop track");
    const sd::Colour c{1, 1, 1, 1};
    std::vector<std::uint32_t> previous;
    for (int i = 0; i <= kSteps; ++i) {
        const Vec3 p = centre[std::size_t(i)], in = inward[std::size_t(i)];
        const Vec3 left = p - Vec3(width / 2, 0, 0), right = p + Vec3(width / 2, 0, 0);
        std::vector<std::uint32_t> row{track.vertex(left + in * kWall, Vec3(1, 0, 0), c, {}), track.vertex(left, in, c, {}),
                                       track.vertex(right, in, c, {}), track.vertex(right + in * kWall, Vec3(-1, 0, 0), c, {})};
        if (!previous.empty()) track.stitch(previous, row);
        previous = row;
    }
    sd::Collider& collider = object().addCollider();
    collider.shape = sd::ColliderShape::Mesh;
    collider.mesh = track.finish();
    collider.friction = 0;  // the wheels grip on their own; a body pressed against the track slides
}

}  // namespace game
