#pragma once
// The game's six cars, modelled by game/look/CarBuilder.h, and their wheels (game/look/WheelModels.h),
// registered as mesh shapes scene data can name:
//   bodies  "hatchback", "coupe", "pickuptruck", "rallycar", "musclecar", "monstertruck"
//   wheels  the body's name followed by "-wheel" ("hatchback-wheel", ...)
// A body's `size` is its whole box (mirrors, spoilers and scoops included), centred on the origin,
// front toward +Z; a wheel's is tyre width (X) by diameter (Y). The arches of each body are modelled
// round its vehicle's wheels (the wheel layout in CarModels.cpp, matching tools/gen-gameplay).
#include <string>
#include <string_view>
#include <vector>

#include "game/look/MeshKit.h"

namespace game {

const std::vector<std::string>& carBodyShapes();
const std::vector<std::string>& carWheelShapes();

// A body or a wheel as modelled, its triangles grouped by material slot (null mesh for an unknown
// shape). Built once per shape and size; each call returns its own copy of the mesh.
SlottedMesh carModel(std::string_view shape, const sd::Vec3& size);

}  // namespace game
