#pragma once
// Pictures the art tools draw into: floating-point channels from 0 to 1 (sRGB values, as they are
// stored in the PNG), one to four channels a pixel, rows from the top.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace art {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// 0xRRGGBB as written in a paint program.
constexpr Rgb hex(std::uint32_t c) {
    return {float((c >> 16) & 255) / 255.0f, float((c >> 8) & 255) / 255.0f, float(c & 255) / 255.0f};
}
Rgb mix(Rgb a, Rgb b, float t);
Rgb scale(Rgb a, float k);

struct Image {
    Image() = default;
    Image(int w, int h, int channels);
    int width = 0, height = 0, channels = 0;
    std::vector<float> px;

    float* at(int x, int y) { return &px[(std::size_t(y) * width + x) * channels]; }
    const float* at(int x, int y) const { return &px[(std::size_t(y) * width + x) * channels]; }
    void setRgb(int x, int y, Rgb c, float alpha = 1.0f);
    Rgb rgb(int x, int y) const;
    // The 8-bit values a PNG of this picture holds (rounded, clamped).
    std::vector<std::uint8_t> bytes() const;
};

bool savePng(const Image& image, const std::filesystem::path& file, std::string& error);
// The 8-bit pixels of a PNG with the given number of channels; empty (and an error) when it cannot
// be read.
std::vector<std::uint8_t> loadPngBytes(const std::filesystem::path& file, int channels, int& width, int& height,
                                       std::string& error);

}  // namespace art
