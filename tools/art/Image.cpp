/*
 * Stores pictures as rows of interleaved floats and moves them to and from PNG files through the
 * stb libraries. Values may leave 0..1 while drawing, as bytes clamps them only on the way out.
 */
#include "Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace art {

// t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate.
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

Image::Image(int w, int h, int c) : width(w), height(h), channels(c), px(std::size_t(w) * h * c, 0.0f) {}

void Image::setRgb(int x, int y, Rgb c, float alpha) {
    float* p = at(x, y);
    p[0] = c.r;
    // With one or two channels only red is stored, so callers pass grey; a second channel is left
    // as it was.
    if (channels >= 3) {
        p[1] = c.g;
        p[2] = c.b;
    }
    if (channels == 4) p[3] = alpha;
}

Rgb Image::rgb(int x, int y) const {
    const float* p = at(x, y);
    // Fewer than three channels read back as grey from the first.
    return channels >= 3 ? Rgb{p[0], p[1], p[2]} : Rgb{p[0], p[0], p[0]};
}

std::vector<std::uint8_t> Image::bytes() const {
    std::vector<std::uint8_t> out(px.size());
    for (std::size_t i = 0; i < px.size(); ++i) out[i] = std::uint8_t(std::lround(std::clamp(px[i], 0.0f, 1.0f) * 255.0f));
    return out;
}

bool savePng(const Image& image, const std::filesystem::path& file, std::string& error) {
    const std::vector<std::uint8_t> data = image.bytes();
    std::error_code ec;
    // The result is ignored on purpose: a missing folder makes the write below fail, and that is
    // reported.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, image.channels, data.data(),
                        image.width * image.channels)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

std::vector<std::uint8_t> loadPngBytes(const std::filesystem::path& file, int channels, int& width, int& height,
                                       std::string& error) {
    int stored = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &width, &height, &stored, channels);
    if (!data) {
        error = file.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot be read");
        return {};
    }
    // stb converts to the requested channel count, so the size uses channels and not stored, the
    // count in the file.
    std::vector<std::uint8_t> out(data, data + std::size_t(width) * height * channels);
    stbi_image_free(data);
    return out;
}

}  // namespace art
