#include "game/look/RaceNumber.h"

namespace game {

std::vector<NumberBar> raceNumberBars(std::string_view digits, float height) {
    // Segments a (top), b (upper right), c (lower right), d (bottom), e (lower left), f (upper left),
    // g (middle), as bits 0..6. The bars never overlap, so none flickers through another.
    static constexpr unsigned kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const float w = 0.6f * height, t = 0.17f * height, h = height, gap = 0.22f * height;
    std::vector<NumberBar> bars;
    float x = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') continue;
        const unsigned s = kSegments[ch - '0'];
        auto bar = [&](float x0, float y0, float x1, float y1) { bars.push_back({{x + x0, y0}, {x + x1, y1}}); };
        if (ch == '1') {
            bar(w * 0.5f - t * 0.5f, 0, w * 0.5f + t * 0.5f, h);  // a one reads better as a single stroke
        } else {
            if (s & 0x01) bar(0, h - t, w, h);
            if (s & 0x02) bar(w - t, h * 0.5f, w, h - t);
            if (s & 0x04) bar(w - t, t, w, h * 0.5f);
            if (s & 0x08) bar(0, 0, w, t);
            if (s & 0x10) bar(0, t, t, h * 0.5f);
            if (s & 0x20) bar(0, h * 0.5f, t, h - t);
            if (s & 0x40) bar(t, h * 0.5f - t * 0.5f, w - t, h * 0.5f + t * 0.5f);
        }
        x += w + gap;
    }
    const float width = x - gap;
    for (NumberBar& b : bars) {
        b.lo -= sd::Vec2(width * 0.5f, h * 0.5f);
        b.hi -= sd::Vec2(width * 0.5f, h * 0.5f);
    }
    return bars;
}

}  // namespace game
