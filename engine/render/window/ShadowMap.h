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

    // Aims the map: `sunDirection` is the way the light travels, `focus` the centre of the covered
    // square, `radius` its half size in metres. Snapped to whole texels so shadows do not crawl as
    // the camera moves.
    void aim(const Vec3& sunDirection, const Vec3& focus, float radius) {
        viewProjection_ = viewProjectionFor(sunDirection, focus, radius);
    }
    // The light's view and projection that aim() would set.
    Mat4 viewProjectionFor(const Vec3& sunDirection, const Vec3& focus, float radius) const;
    void setViewProjection(const Mat4& m) { viewProjection_ = m; }
    const Mat4& lightViewProjection() const { return viewProjection_; }

    void begin(int square = 0);  // binds the framebuffer and clears that square's depth
    void end(int viewportWidth, int viewportHeight);

private:
    int resolution_;
    int squares_;
    GLuint fbo_ = 0, depth_ = 0;
    Mat4 viewProjection_{1};
};

}  // namespace sd::gl
