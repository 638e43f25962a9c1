/*
 * Turns the player's choice and the picture's size into a preset, the preset into a row of fixed
 * settings, and the wish for anti-aliasing into a sample count within that row's limit.
 */
#include "engine/render/Quality.h"

#include <algorithm>

namespace sd {

const QualityLevel& qualityLevel(QualityPreset preset) {
    // Rows are found by the enum's value, so they must stay in its order.
    static const QualityLevel kLevels[] = {
        {QualityPreset::Low, 1024, 1, 0.6f, 0.2f, 0, false, false, false},
        {QualityPreset::Medium, 1024, 2, 0.8f, 0.5f, 4, true, true, false},
        {QualityPreset::High, 2048, 2, 1.0f, 1.0f, 8, true, true, true},
    };
    return kLevels[std::clamp(int(preset), 0, 2)];
}

QualityPreset presetFor(QualityChoice choice, int width, int height) {
    switch (choice) {
        case QualityChoice::Low: return QualityPreset::Low;
        case QualityChoice::Medium: return QualityPreset::Medium;
        case QualityChoice::High: return QualityPreset::High;
        case QualityChoice::Auto: break;
    }
    // 1280 x 720 is 921600 pixels, which gives medium. Negative sides count as 0.
    const long pixels = long(std::max(width, 0)) * long(std::max(height, 0));
    if (pixels <= 800L * 600L) return QualityPreset::High;
    if (pixels <= 1920L * 1080L) return QualityPreset::Medium;
    return QualityPreset::Low;
}

int samplesFor(const GraphicsMode& mode, const QualityLevel& level, bool softwareRenderer) {
    // Any negative count means auto. On the low preset even an asked 8 comes to 0.
    const int asked = mode.samples < 0 ? (softwareRenderer ? 0 : 4) : mode.samples;
    const int samples = std::min(asked, level.maxSamples);
    return samples >= 2 ? samples : 0;
}

}  // namespace sd
