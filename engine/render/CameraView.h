#pragma once
// A camera's view of the world, headless: the view-projection the renderer draws it with, and where
// a point of the world falls in its picture. A screen-edge marker or a test of what the player sees
// works from the same numbers as the picture itself.
#include "engine/core/Math.h"

namespace sd {

class SceneObject;

// The view-projection of a camera at `eye` looking along `forward` with `up`, for a viewport of
// aspect `aspect` (width / height); the field of view (degrees) and the clip planes kept sensible.
Mat4 viewProjection(const Vec3& eye, const Vec3& forward, const Vec3& up, float fieldOfView, float nearClip,
                    float farClip, float aspect);
// The camera object's view-projection for a viewport of aspect `aspect` (width / height): looking
// along the object's forward (+Z) with its up, the camera's field of view and clip planes.
Mat4 cameraViewProjection(const SceneObject& cameraObject, float aspect);

// A point as the camera sees it: `position` 0..1 across the viewport each way (0,0 bottom left;
// outside that range: off the picture), `depth` its distance in front of the camera along the view
// (negative: behind it, where `position` means nothing).
struct ViewportPoint {
    Vec2 position{0, 0};
    float depth = 0;
    bool inView(float margin = 0) const {
        return depth > 0 && position.x >= margin && position.x <= 1 - margin && position.y >= margin &&
               position.y <= 1 - margin;
    }
};
ViewportPoint worldToViewport(const SceneObject& cameraObject, const Vec3& world, float aspect);

}  // namespace sd
