// The guide arrow's body, "guide_arrow": a thick arrow lying flat and pointing along +Z, a shaft and
// a broad head, size.x the head's width, size.y its thickness, size.z its length. Its top and bottom
// faces take the renderer's paint (so it reads bright from above and, leaning, from below); its
// sides are a dark rim that outlines it against the sky and the ground, and a light inset line runs
// along the top of the shaft to give the face some shape.
#include <array>
#include <vector>

#include "engine/render/RenderData.h"

namespace game {
namespace {

const sd::Colour kPaint{1, 1, 1, 1};             // tinted fully by the renderer colour
const sd::Colour kRim{0.08f, 0.07f, 0.05f, 0};    // untinted: the outline
const sd::Colour kInset{1, 1, 0.92f, 0.35f};     // nearly white, a touch of the paint

class ArrowBuilder {
public:
    ArrowBuilder() : mesh_(std::make_shared<sd::Mesh>()) { mesh_->name = "guide_arrow"; }

    // A flat polygon (convex, corners in order round its edge) facing `outward`.
    void face(const std::vector<sd::Vec3>& corners, const sd::Vec3& outward, const sd::Colour& c) {
        const std::uint32_t first = std::uint32_t(mesh_->vertices.size());
        for (const sd::Vec3& p : corners) {
            mesh_->vertices.push_back(p);
            mesh_->normals.push_back(outward);
            mesh_->colours.push_back(c);
        }
        for (std::uint32_t i = 1; i + 1 < corners.size(); ++i) {
            std::uint32_t a = first, b = first + i, cc = first + i + 1;
            const auto& v = mesh_->vertices;
            if (glm::dot(glm::cross(v[b] - v[a], v[cc] - v[a]), outward) < 0) std::swap(b, cc);
            mesh_->indices.insert(mesh_->indices.end(), {a, b, cc});
        }
    }

    std::shared_ptr<sd::Mesh> done() {
        mesh_->recalculateBounds();
        return mesh_;
    }

private:
    std::shared_ptr<sd::Mesh> mesh_;
};

std::shared_ptr<sd::Mesh> buildGuideArrow(const sd::Vec3& size) {
    const float w = size.x > 0 ? size.x : 1, h = size.y > 0 ? size.y : 0.3f, l = size.z > 0 ? size.z : 1.8f;
    const float shaft = w * 0.46f, neck = l * 0.5f - l * 0.46f;  // the head takes the front 46%
    const float tail = -l * 0.5f, tip = l * 0.5f;
    // The outline seen from above, round the edge.
    const std::array<sd::Vec2, 7> edge = {{{-shaft / 2, tail}, {shaft / 2, tail}, {shaft / 2, neck}, {w / 2, neck},
                                           {0, tip}, {-w / 2, neck}, {-shaft / 2, neck}}};
    auto at = [&](const sd::Vec2& p, float y) { return sd::Vec3(p.x, y, p.y); };
    ArrowBuilder b;
    for (float y : {h / 2, -h / 2}) {
        const sd::Vec3 out(0, y > 0 ? 1.0f : -1.0f, 0);
        b.face({at(edge[0], y), at(edge[1], y), at(edge[2], y), at(edge[6], y)}, out, kPaint);  // the shaft
        b.face({at(edge[5], y), at(edge[3], y), at(edge[4], y)}, out, kPaint);                  // the head
    }
    for (std::size_t i = 0; i < edge.size(); ++i) {
        const sd::Vec2 a = edge[i], c = edge[(i + 1) % edge.size()];
        const sd::Vec2 along = c - a;
        // The outline runs anticlockwise seen from above (x right, z up), so outwards is to the
        // right of each edge as it runs.
        sd::Vec3 out(along.y, 0, -along.x);
        if (glm::length(out) < 1e-6f) continue;
        out = glm::normalize(out);
        b.face({at(a, h / 2), at(c, h / 2), at(c, -h / 2), at(a, -h / 2)}, out, kRim);
    }
    // The inset line along the top, just above the face so that it never fights it.
    const float line = shaft * 0.22f, lift = h / 2 + 0.004f;
    b.face({sd::Vec3(-line / 2, lift, tail + l * 0.1f), sd::Vec3(line / 2, lift, tail + l * 0.1f),
            sd::Vec3(line / 2, lift, neck + l * 0.12f), sd::Vec3(-line / 2, lift, neck + l * 0.12f)},
           sd::Vec3(0, 1, 0), kInset);
    return b.done();
}

}  // namespace

SD_REGISTER_MESH_SHAPE("guide_arrow", &buildGuideArrow);

}  // namespace game
