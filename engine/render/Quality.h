#pragma once
// How much the renderer spends on a picture: three presets, and the player's choice of one (or of
// letting the window's size choose) and of anti-aliasing.
//
//            shadow map   cascades   draw distance   particles   anti-aliasing (most)   detail
//   low        1024          1           0.6           20 %         off                 plain terrain, no normal maps
//   medium     1024          2           0.8           50 %         4x                  one filtered shadow look
//   high       2048          2           1.0          100 %         8x                  four filtered shadow looks
//
// A shadow is looked up once (the map's own filtering over four texels) or four times round the
// point, which blurs its edge over two texels more: worth it on the larger map.
//
// "auto" picks by the number of pixels drawn: high up to about 800 x 600, medium up to about
// 1920 x 1080, low beyond, so the frame rate holds on a software renderer. Draw distance scales the
// cameras' far clip and their layers' cull distances; the particles are the share of what the
// effects ask for that is emitted (the particle system's budget). Anti-aliasing is the player's number of samples (off, 2x, 4x, 8x) held to the
// preset's most and to what the driver offers; by default "auto": 4x where the driver draws on a
// graphics card, off on a software renderer (there multisampling costs two to three times the frame).
#include <cstdint>

namespace sd {

enum class QualityPreset { Low, Medium, High };
inline constexpr const char* kQualityPresetNames[] = {"low", "medium", "high"};

struct QualityLevel {
    QualityPreset preset;
    int shadowMapSize;   // texels a side, per cascade
    int shadowCascades;  // 1 or 2: the second covers what is farther with coarser texels
    float drawDistance;  // times the cameras' far clip and layer cull distances
    float particleShare;  // of the particles effects ask for, 0 to 1
    int maxSamples;      // anti-aliasing samples at most
    bool normalMaps;
    bool terrainPatches;  // a terrain's patch layer (one texture fewer without)
    bool softShadows;     // four shadow looks a pixel (else one)
};

const QualityLevel& qualityLevel(QualityPreset preset);

// What the player asks for: a preset or "auto", and anti-aliasing samples (0 = off).
enum class QualityChoice { Auto, Low, Medium, High };
inline constexpr const char* kQualityChoiceNames[] = {"auto", "low", "medium", "high"};
inline constexpr int kAutoSamples = -1;  // 4x on a graphics card, none on a software renderer
inline constexpr int kDefaultSamples = kAutoSamples;

struct GraphicsMode {
    QualityChoice quality = QualityChoice::Auto;
    int samples = kDefaultSamples;
    bool operator==(const GraphicsMode&) const = default;
};

// The preset a choice comes to on a picture of width x height pixels.
QualityPreset presetFor(QualityChoice choice, int width, int height);
// The samples drawn with: the player's (auto: see above), held to the preset's most (0 or 1: none).
int samplesFor(const GraphicsMode& mode, const QualityLevel& level, bool softwareRenderer);

}  // namespace sd
