#pragma once
// One shaping of a landscape by its design (Terrain::shapes), in the terrain's own space:
//   Flat   the ground levelled to points[0].y over a rectangle (size, turned by heading) round
//          points[0], blending back into the land over `blend` metres: pads for stunts, yards, parks
//   Dig    the ground lowered to at most points[0].y over the rectangle, with walls `blend` metres
//          wide: pits under jumps, basins for water, ravines under bridges
//   Hill   a rounded hill (or, with a negative height, a hollow) of `height` and `radius` at points[0]
//   Ridge  a ridge of `height` along the line through points, `radius` metres to either side:
//          canyon walls, cliffs and banks that follow the road
#include <vector>

#include "engine/core/Fields.h"

namespace game {

enum class TerrainShapeKind { Flat, Dig, Hill, Ridge };
inline constexpr const char* kTerrainShapeKindNames[] = {"Flat", "Dig", "Hill", "Ridge"};

struct TerrainShape {
    TerrainShapeKind kind = TerrainShapeKind::Flat;
    std::vector<sd::Vec3> points;
    sd::Vec2 size{10, 10};  // rectangle: across (X before the heading) and along (Z)
    float heading = 0;      // degrees, as a scene object's yaw
    float height = 0;
    float radius = 10;
    float blend = 8;

    void describe(sd::Fields& f) {
        f.field("kind", kind, kTerrainShapeKindNames);
        f.field("points", points);
        f.field("size", size);
        f.field("heading", heading);
        f.field("height", height);
        f.field("radius", radius);
        f.field("blend", blend);
    }
};

}  // namespace game
