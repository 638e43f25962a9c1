/*
 * Makes a depth-only render target for the sun's view and computes the matrix to draw and sample
 * it with. The constructor allocates one wide texture with its framebuffer. For each square, the
 * caller gets a matrix from viewProjectionFor(), calls begin() and draws the casters. begin()
 * leaves the framebuffer and viewport set, so the caller restores its own afterwards.
 */
#include "engine/render/window/ShadowMap.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace sd::gl {

ShadowMap::ShadowMap(int resolution, int squares) : resolution_(resolution), squares_(squares < 1 ? 1 : squares) {
    glGenTextures(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, depth_);
    // Squares lie in a row: a resolution of 1024 with 3 squares gives a texture of 3072 x 1024.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution_ * squares_, resolution_, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // A border depth of 1 is the farthest value, so under the LEQUAL comparison lookups beyond the
    // texture's edge come out lit.
    const float white[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // An fbo_ of 0 is what makes ok() false; the texture stays until the destructor.
        glDeleteFramebuffers(1, &fbo_);
        fbo_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

ShadowMap::~ShadowMap() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depth_) glDeleteTextures(1, &depth_);
}

Mat4 ShadowMap::viewProjectionFor(const Vec3& sunDirection, const Vec3& focus, float radius) const {
    const Vec3 dir = glm::normalize(sunDirection);
    // Near the vertical, the usual up vector is almost parallel to the light and lookAt would
    // degenerate, so Z takes over.
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const float depthRange = radius * 4;
    // The eye stays at the origin, so the view only rotates and the texel grid does not shift with
    // the focus.
    Mat4 view = glm::lookAtLH(Vec3(0), dir, up);
    // Snap the focus to the texel grid in light space.
    Vec4 f = view * Vec4(focus, 1);
    // With radius 64 and resolution 1024 a texel is 0.125 wide, so a focus at x = 10.3 snaps down
    // to 10.25.
    const float texel = 2 * radius / float(resolution_);
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    const Mat4 proj = glm::orthoLH(f.x - radius, f.x + radius, f.y - radius, f.y + radius, f.z - depthRange, f.z + depthRange);
    return proj * view;
}

void ShadowMap::begin(int square) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(square * resolution_, 0, resolution_, resolution_);
    // glClear ignores the viewport; without the scissor it would wipe the other squares too.
    glEnable(GL_SCISSOR_TEST);
    glScissor(square * resolution_, 0, resolution_, resolution_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace sd::gl
