#pragma once
// A mesh being built from strips and quads with texture coordinates: roads, barriers, kerbs and the
// stunt pieces are laid out as rows of vertices along a path. Every vertex gets a position, normal,
// colour and uv; triangles are wound to face the side the caller names, so a surface is never inside
// out (see sd::Mesh).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderData.h"

namespace game {

class SurfaceMesh {
public:
    explicit SurfaceMesh(std::string name);

    std::uint32_t vertex(const sd::Vec3& p, const sd::Vec3& n, const sd::Colour& c, const sd::Vec2& uv);
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, const sd::Vec3& outward);
    // The quad a-b-c-d (corners in order round its edge), facing `outward`.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const sd::Vec3& outward);
    // Joins two rows of vertices of equal length (one along a path, the next beside it) with quads;
    // each quad faces the way the average of its vertices' normals points.
    void stitch(const std::vector<std::uint32_t>& row, const std::vector<std::uint32_t>& next);
    // A flat quad with its own vertices (hard edges), uvs from the corners' positions along `uAxis`
    // and `vAxis` divided by `repeat` metres.
    void flatQuad(const sd::Vec3& a, const sd::Vec3& b, const sd::Vec3& c, const sd::Vec3& d, const sd::Vec3& outward,
                  const sd::Colour& colour, float repeat = 2);
    // An axis-aligned box turned by `rotation` about `centre` (used for posts, pillars, blocks).
    void box(const sd::Vec3& centre, const sd::Vec3& size, const sd::Quat& rotation, const sd::Colour& colour);

    bool empty() const { return mesh_->indices.empty(); }
    const sd::Mesh& mesh() const { return *mesh_; }
    sd::Mesh& mesh() { return *mesh_; }
    // The mesh with its bounds; the builder is empty afterwards.
    std::shared_ptr<sd::Mesh> finish();

private:
    std::shared_ptr<sd::Mesh> mesh_;
};

// A colour scaled in brightness (alpha kept).
sd::Colour shade(const sd::Colour& c, float factor);

}  // namespace game
