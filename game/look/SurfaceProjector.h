#pragma once
// Finds where rays meet a modelled surface, to lay features onto it: windows, lamps, stripes and race
// numbers are sheets of points cast onto the body and lifted a little off it (decals made of
// geometry), and mirrors, scoops and spoilers are placed where a ray meets the panel they sit on.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "game/look/MeshPart.h"

namespace game {

class SurfaceProjector {
public:
    struct Hit {
        sd::Vec3 point;
        sd::Vec3 normal;  // of the surface, facing back toward the ray's origin
        float distance = 0;
    };

    // The part's triangles (as they stand now) become surface that rays can meet.
    void add(const MeshPart& part);

    // The nearest surface along the ray from `origin` in direction `dir` (unit length).
    std::optional<Hit> cast(const sd::Vec3& origin, const sd::Vec3& dir) const;

    // A sheet laid on the surface: the rays from origins[row][column] along `dir` meet the surface,
    // and the points `lift` off it make a sheet facing back along the rays. `shade` colours a vertex
    // by its place in the sheet (row / (rows - 1), column / (columns - 1)); empty: the part's colour.
    // Cells with a ray that met nothing are left out; returns the number of such rays.
    int decal(MeshPart& part, const std::vector<std::vector<sd::Vec3>>& origins, const sd::Vec3& dir, float lift,
              const std::function<sd::Colour(float, float)>& shade = {}) const;

private:
    struct Triangle {
        sd::Vec3 a, e1, e2, normal;
        sd::Vec3 lo, hi;
    };
    std::vector<Triangle> triangles_;
};

}  // namespace game
