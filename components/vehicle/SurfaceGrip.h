#pragma once
// How well a tyre grips the ground it rests on, from the ground's material (the name its mesh
// renderer carries: the road ribbon's surface, the terrain's landscape, a stunt piece's kit). A
// factor of the tyre's own friction: asphalt, concrete and the stunt kit's boards and plates grip
// fully, loose dirt, grass and sand less, snow least. A ground without a material, or with one
// the table does not know, grips as the tyre's tuning says.
#include <string>

namespace sd {
class SceneObject;
}

namespace sd::vehicle {

float surfaceGrip(const std::string& material);

// The grip of the ground object a wheel touches: its own material, else the nearest parent's that
// has one (a collider part under a drawn piece); 1 for none.
float surfaceGripOf(const SceneObject* ground);

}  // namespace sd::vehicle
