// The checkpoint gate, "gate" in scene data: two posts and a chequered banner across the top, open
// along Z, filling its size (width X, height Y, depth Z). The posts and the light squares take the
// renderer's colour; the dark squares keep most of their own.
#include <algorithm>
#include <cmath>

#include "engine/render/MeshBuilder.h"
#include "engine/render/RenderData.h"

namespace game {
namespace {

using sd::Colour;
using sd::Vec3;

const Colour kStripeDark{0.15f, 0.15f, 0.15f, 0.3f};

std::shared_ptr<sd::Mesh> makeGateMesh(const Vec3& size) {
    const Vec3 h = size * 0.5f;
    const float post = std::clamp(size.x * 0.08f, 0.05f, std::max(size.z, 0.05f));
    const float banner = std::clamp(size.y * 0.18f, 0.05f, size.y * 0.5f);
    sd::MeshBuilder b("gate");
    b.box(Vec3(-h.x, -h.y, -h.z), Vec3(-h.x + post, h.y - banner, h.z), sd::kPaintColour);
    b.box(Vec3(h.x - post, -h.y, -h.z), Vec3(h.x, h.y - banner, h.z), sd::kPaintColour);
    // The banner: alternating light and dark squares, like a chequered flag.
    const int squares = std::max(2, int(std::round(size.x / std::max(banner, 1e-3f))));
    for (int i = 0; i < squares; ++i) {
        const float x0 = -h.x + size.x * float(i) / float(squares);
        const float x1 = -h.x + size.x * float(i + 1) / float(squares);
        const float mid = h.y - banner * 0.5f;
        b.box(Vec3(x0, mid, -h.z), Vec3(x1, h.y, h.z), i % 2 ? kStripeDark : sd::kPaintColour);
        b.box(Vec3(x0, h.y - banner, -h.z), Vec3(x1, mid, h.z), i % 2 ? sd::kPaintColour : kStripeDark);
    }
    return b.finish();
}

SD_REGISTER_MESH_SHAPE("gate", &makeGateMesh);

}  // namespace
}  // namespace game
