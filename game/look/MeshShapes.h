#pragma once
// Shapes the car and wheel models are made of, each added to a part (game/look/MeshPart.h).
#include <array>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "game/look/MeshPart.h"

namespace game::shapes {

// A box with edges and corners rounded by `radius` (clamped to the box), turned by `rotation` about
// its centre. `steps` rows of vertices round each edge (0: sharp corners; give a flat part for those).
void roundedBox(MeshPart& part, const sd::Vec3& centre, const sd::Vec3& half, float radius,
                const sd::Quat& rotation = sd::math::identity(), int steps = 1);

// A closed convex outline `section` (x across, y up in the path's frame, in order round the edge)
// swept along `path`. `ups` gives the frame's up at each point (empty: carried along the path from a
// sensible start); `scales` widens the outline at each point (empty: 1). Ends are capped.
void sweep(MeshPart& part, const std::vector<sd::Vec3>& path, const std::vector<sd::Vec2>& section,
           const std::vector<sd::Vec3>& ups = {}, const std::vector<float>& scales = {});

// A round tube along a path (bent where the path bends), capped at both ends.
void tube(MeshPart& part, const std::vector<sd::Vec3>& path, float radius, int sides = 8);

// A regular outline of `sides` corners (radius 1 about the origin, first corner up), for sweep().
std::vector<sd::Vec2> circleOutline(int sides, float radius = 1);
// A rectangle with its corners cut by `chamfer`, for sweep().
std::vector<sd::Vec2> chamferedRect(float halfWidth, float halfHeight, float chamfer);

// A surface of revolution about the X axis: `profile` points are (x along the axis, radius), running
// from the -X end round the outside to the +X end; `segments` around.
// `shade`, when given, colours each vertex by its profile point and segment.
void revolve(MeshPart& part, const std::vector<sd::Vec2>& profile, int segments, float startAngle = 0,
             const std::function<sd::Colour(std::size_t point, int segment)>& shade = {});

// A six-sided block from its 8 corners: four round one end, then the four round the other in the
// same order. Its faces are flat; give a flat part for hard edges. `hidden` leaves out one face no
// one can see (0, 1: the ends; 2 + i: the side from corner i to corner i + 1).
void block(MeshPart& part, const std::array<sd::Vec3, 8>& corners, int hidden = -1);

// A flat convex polygon (corners in order round the edge) facing `outward`.
void polygon(MeshPart& part, const std::vector<sd::Vec3>& corners, const sd::Vec3& outward);

}  // namespace game::shapes
