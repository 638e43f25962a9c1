#pragma once
// One part of a modelled mesh: its own vertices and triangles, in one material slot. A smooth part
// shares its vertices between neighbouring triangles (its normals are averaged where they meet); a
// flat part gives every triangle its own (hard edges). Triangles are wound so that cross(b - a, c - a)
// points out of the surface.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "game/look/MaterialSlot.h"

namespace game {

class MeshPart {
public:
    enum class Shading { Smooth, Flat };

    MeshPart(MaterialSlot slot, const sd::Colour& colour, Shading shading)
        : slot_(slot), colour_(colour), shading_(shading) {}

    MaterialSlot slot() const { return slot_; }
    Shading shading() const { return shading_; }
    const sd::Colour& colour() const { return colour_; }

    std::uint32_t vertex(const sd::Vec3& p) { return vertex(p, colour_); }
    std::uint32_t vertex(const sd::Vec3& p, const sd::Colour& c);
    // Vertices made from now on are not welded to the ones before, even where they meet: a hard
    // edge inside a smooth part (a tube's end against its side).
    void newSurface() { ++surface_; }
    // As wound: the front is the side cross(b - a, c - a) points to.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Wound so that its front faces `outward`.
    void triangleFacing(std::uint32_t a, std::uint32_t b, std::uint32_t c, const sd::Vec3& outward);
    // A quad a-b-c-d round its edge, split along a-c, front as triangle(a, b, c).
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    // A sheet of vertices ids[row][column]. Each cell faces cross(down the rows, along the columns);
    // `flip` turns the whole sheet round.
    void grid(const std::vector<std::vector<std::uint32_t>>& ids, bool flip = false);

    const std::vector<sd::Vec3>& positions() const { return positions_; }
    const std::vector<sd::Colour>& colours() const { return colours_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<std::uint32_t>& surfaces() const { return surfaces_; }  // per vertex

private:
    MaterialSlot slot_;
    sd::Colour colour_;
    Shading shading_;
    std::vector<sd::Vec3> positions_;
    std::vector<sd::Colour> colours_;
    std::vector<std::uint32_t> indices_;
    std::vector<std::uint32_t> surfaces_;
    std::uint32_t surface_ = 0;
};

}  // namespace game
