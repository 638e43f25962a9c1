/*
 * Builds a left-handed view-projection and uses it to place world points in the viewport.
 * cameraViewProjection and worldToViewport both end in viewProjection, so its clamps hold for them
 * too.
 */
#include "engine/render/CameraView.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"

namespace sd {

Mat4 viewProjection(const Vec3& eye, const Vec3& forward, const Vec3& up, float fieldOfView, float nearClip,
                    float farClip, float aspect) {
    // Near is settled first because far is measured from it: 0 and 0 become 0.001 and 0.011.
    nearClip = std::max(nearClip, 0.001f);
    farClip = std::max(farClip, nearClip + 0.01f);
    const Mat4 view = glm::lookAtLH(eye, eye + forward, up);
    const Mat4 proj = glm::perspectiveLH(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), aspect > 0 ? aspect : 1.0f,
                                         nearClip, farClip);
    return proj * view;
}

Mat4 cameraViewProjection(const SceneObject& cameraObject, float aspect) {
    const Camera fallback;
    const Camera& cam = cameraObject.camera() ? *cameraObject.camera() : fallback;
    const Transform& t = cameraObject.transform();
    return viewProjection(t.position(), t.forward(), t.up(), cam.fieldOfView, cam.nearClip, cam.farClip, aspect);
}

ViewportPoint worldToViewport(const SceneObject& cameraObject, const Vec3& world, float aspect) {
    const Vec4 clip = cameraViewProjection(cameraObject, aspect) * Vec4(world, 1);
    ViewportPoint p;
    p.depth = glm::dot(world - cameraObject.transform().position(), cameraObject.transform().forward());
    // The division by w gives -1..1 across the picture, then scaled to 0..1: -0.5 becomes 0.25.
    // With w at 0 the position stays 0,0.
    if (clip.w != 0) p.position = Vec2(clip.x / clip.w, clip.y / clip.w) * 0.5f + Vec2(0.5f);
    return p;
}

}  // namespace sd
