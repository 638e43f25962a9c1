// gen_textures: draws the game's surface textures into content/textures/ (run it through
// tools/gen-textures). With --check it writes nothing and fails when a committed PNG differs from
// what it draws or a texture does not tile.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Output.h"
#include "Textures.h"

namespace {

using art::Image;

// How much the step across the tile's wrap edge (last column to first, or last row to first)
// stands out against the largest step between neighbouring columns (rows) inside the picture.
// Each column is first smoothed along its length, so per-pixel grain does not hide a mismatch of
// the broad shapes. A texture that tiles scores about 1 or less; a seam scores well above.
float seamRatio(const Image& img, bool columns) {
    const int n = columns ? img.width : img.height, m = columns ? img.height : img.width;
    const int channels = std::min(img.channels, 3);
    constexpr int kReach = 4;
    std::vector<float> line(std::size_t(n) * m * channels);  // smoothed values, [i][k][c] for column (row) i
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < m; ++k) {
            for (int c = 0; c < channels; ++c) {
                float sum = 0;
                for (int d = -kReach; d <= kReach; ++d) {
                    const int kk = (k + d + m) % m;
                    sum += (columns ? img.at(i, kk) : img.at(kk, i))[c];
                }
                line[(std::size_t(i) * m + k) * channels + c] = sum / (2 * kReach + 1);
            }
        }
    }
    auto step = [&](int a, int b) {
        double sum = 0;
        for (std::size_t j = 0; j < std::size_t(m) * channels; ++j)
            sum += std::fabs(line[std::size_t(a) * m * channels + j] - line[std::size_t(b) * m * channels + j]);
        return sum / double(m * channels);
    };
    double inside = 0;
    for (int i = 0; i + 1 < n; ++i) inside = std::max(inside, step(i, i + 1));
    return float(step(n - 1, 0) / std::max(inside, 1.0 / 255));
}

void checkSeams(art::Output& out, const std::string& file, const Image& img, bool printSeams) {
    for (bool columns : {true, false}) {
        const float r = seamRatio(img, columns);
        if (printSeams) std::printf("%-20s %s %.2f\n", file.c_str(), columns ? "left-right" : "top-bottom", r);
        if (r > 1.25f) {
            char line[256];
            std::snprintf(line, sizeof line, "%s: does not tile %s (the step across the edge is %.1fx the largest inside)",
                          file.c_str(), columns ? "left to right" : "top to bottom", r);
            out.fail(line);
        }
    }
}

// Each texture tiled 3 x 3 at half size, four to a row, normal maps beside their albedo: to look
// at the seams and at the set as a whole. A single texture is shown 2 x 2 at full size.
Image contactSheet(const std::vector<art::Texture>& textures) {
    std::vector<const Image*> tiles;
    for (const art::Texture& t : textures) {
        tiles.push_back(&t.albedo);
        if (t.normal) tiles.push_back(&*t.normal);
    }
    const bool close = textures.size() == 1;
    const int shrink = close ? 1 : 2, repeat = close ? 2 : 3, size = 256 * repeat / shrink;
    const int cell = size + 8, columns = close ? 2 : 4;
    const int rows = int(tiles.size() + columns - 1) / columns;
    Image sheet(columns * cell, rows * cell, 3);
    for (float& v : sheet.px) v = 0.5f;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const Image& t = *tiles[i];
        const int ox = int(i % columns) * cell + 4, oy = int(i / columns) * cell + 4;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const int sx = (x * shrink) % t.width, sy = (y * shrink) % t.height;
                art::Rgb c = t.rgb(sx, sy);
                if (t.channels == 4) c = art::mix(art::hex(0x5a7a4a), c, t.at(sx, sy)[3]);  // see-through parts over green
                sheet.setRgb(ox + x, oy + y, c);
            }
        }
    }
    return sheet;
}

int usage() {
    std::fprintf(stderr,
                 "usage: gen_textures --out DIR [--check] [--only NAME] [--sheet FILE.png] [--seams]\n"
                 "  writes every texture (NAME.png, NAME_n.png) into DIR; --check compares instead of writing;\n"
                 "  --seams prints how each texture's wrap edge compares with its inside (above 1.25 fails)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir, only, sheet;
    bool check = false, printSeams = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check") check = true;
        else if (a == "--seams") printSeams = true;
        else if (a == "--out" && i + 1 < argc) outDir = argv[++i];
        else if (a == "--only" && i + 1 < argc) only = argv[++i];
        else if (a == "--sheet" && i + 1 < argc) sheet = argv[++i];
        else return usage();
    }
    if (outDir.empty() && sheet.empty()) return usage();
    const std::vector<art::Texture> textures = art::drawTextures(only);
    if (textures.empty()) {
        std::fprintf(stderr, "gen_textures: no texture named %s\n", only.c_str());
        return 2;
    }
    if (!sheet.empty()) {
        std::string error;
        if (!art::savePng(contactSheet(textures), sheet, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        if (outDir.empty()) return 0;
    }
    art::Output out(outDir, check, "tools/gen-textures");
    for (const art::Texture& t : textures) {
        out.png(t.name + ".png", t.albedo);
        checkSeams(out, t.name + ".png", t.albedo, printSeams);
        if (t.normal) {
            out.png(t.name + "_n.png", *t.normal);
            checkSeams(out, t.name + "_n.png", *t.normal, printSeams);
        }
    }
    return out.finish(only.empty());
}
