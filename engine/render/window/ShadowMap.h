#pragma once
// The sun's shadow map: a depth texture rendered from the sun over a square of the world around
// the point the camera looks at; with cascades, one square of the world each, side by side in one
// texture (square c at x from c/squares to (c+1)/squares), so a pixel looks up one texture whichever
// cascade it falls in.
#include <epoxy/gl.h>

#include "engine/core/Math.h"

namespace sd::gl {

class ShadowMap {
public:
    explicit ShadowMap(int resolution = 1024, int squares = 1);
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    bool ok() const { return fbo_ != 0; }
    int resolution() const { return resolution_; }  // texels along a square's side
    int squares() const { return squares_; }
    GLuint texture() const { return depth_; }

    // The light's view and projection over the square round `focus` (its half size `radius` metres),
    // `sunDirection` the way the light travels; snapped to whole texels so shadows do not crawl as
    // the camera moves.
    Mat4 viewProjectionFor(const Vec3& sunDirection, const Vec3& focus, float radius) const;

    void begin(int square = 0);  // binds the framebuffer and clears that square's depth

private:
    int resolution_;
    int squares_;
    GLuint fbo_ = 0, depth_ = 0;
};

}  // namespace sd::gl
