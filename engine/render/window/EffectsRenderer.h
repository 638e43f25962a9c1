#pragma once
// Draws the engine's particles (ParticleSystem) and ground marks (GroundMarks) over the opaque
// scene of a camera: depth-tested against it, writing no depth. The marks are one mesh, uploaded
// again only when a mark is laid (their fading is worked out in the shader); the particles are one
// instanced draw per blend mode, their instances streamed each frame into one buffer.
//
// Nothing is compiled or allocated until a scene first has particles or marks to draw.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/window/Shader.h"

namespace sd {
class Engine;
class GroundMarks;
class Log;
class ParticleSystem;
}

namespace sd::gl {

// What the effects need of the camera and the light they are drawn in.
struct EffectsView {
    Mat4 viewProjection{1};
    Vec3 eye{0, 0, 0};
    Vec3 right{1, 0, 0};  // the camera's own axes, for sprites facing it
    Vec3 up{0, 1, 0};
    Vec3 light{1, 1, 1};  // what lights dust, smoke and confetti (sun and sky together)
    Vec3 fogColour{1, 1, 1};
    Vec2 fogRange{1e6f, 1e6f};
};

class EffectsRenderer {
public:
    struct Stats {
        int particles = 0;  // drawn this frame, all cameras
        int marks = 0;      // quads drawn this frame
        int drawCalls = 0;
    };

    // What the effects' picture depends on, gathered with the rest of a frame: two frames with equal
    // pictures draw the same effects (a still screen need not be drawn again).
    struct Picture {
        ParticleSystem* particles = nullptr;  // valid from the frame's gathering to its drawing
        GroundMarks* marks = nullptr;
        std::uint64_t particleVersion = 0;
        std::uint64_t markVersion = 0;
        float markClock = 0;  // the marks' time while one is fading (else 0: their picture holds)
        bool operator==(const Picture&) const = default;
    };
    static Picture gather(Engine& engine);

    EffectsRenderer() = default;
    ~EffectsRenderer();
    EffectsRenderer(const EffectsRenderer&) = delete;
    EffectsRenderer& operator=(const EffectsRenderer&) = delete;

    void beginFrame() { stats_ = Stats{}; }
    // Draws what the engine has; leaves depth writes on, blending and face culling as it found them.
    void draw(const Picture& picture, const EffectsView& view, Log* log);
    const Stats& stats() const { return stats_; }
    const std::string& error() const { return error_; }  // a shader the driver refused: nothing drawn

private:
    bool ready();
    void drawMarks(GroundMarks& marks, const EffectsView& view);
    void drawParticles(ParticleSystem& particles, const EffectsView& view);

    bool tried_ = false, ok_ = false, errorLogged_ = false;
    std::string error_;
    Shader sprites_, marks_;
    GLuint spriteVao_ = 0, spriteVbo_ = 0;
    std::size_t spriteCapacity_ = 0;  // instances the buffer holds
    GLuint markVao_ = 0, markVbo_ = 0, markEbo_ = 0;
    int markCapacity_ = 0;
    std::uint64_t markVersion_ = ~std::uint64_t(0);
    int markCount_ = 0;
    std::vector<float> markVertices_;  // staging, made once at the ring's size
    Stats stats_;
};

}  // namespace sd::gl
