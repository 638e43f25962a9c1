#include "engine/ui/window/Font.h"

#include "engine/ui/TrueTypeCheck.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
// Third-party single-file library: its own warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace sd::gl {
namespace {

constexpr int kAtlasSize = 2048;
constexpr int kFirstChar = 32;
constexpr int kCharCount = 256 - 32;  // ASCII and Latin-1
// Baked pixel sizes; the bold face, used for titles, gets a large one too.
constexpr float kSizes[] = {22.0f, 56.0f, 100.0f};
constexpr int kRegularSizes = 2;

}  // namespace

struct Font::Baked {
    FontFace face;
    float pixelSize;
    stbtt_packedchar chars[kCharCount];
    float ascent, descent, lineGap;  // pixels at pixelSize
};

std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return '?';
    std::uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

Font::~Font() {
    for (Baked* b : baked_) delete b;
    if (texture_) glDeleteTextures(1, &texture_);
}

bool Font::load(const std::filesystem::path& dir, std::string& error) {
    if (loadFaces(dir, error)) return true;
    // No text, but the panels and buttons, drawn from the atlas's white block, still show.
    for (Baked* b : baked_) delete b;
    baked_.clear();
    files_.clear();
    const std::vector<unsigned char> white(8 * 8, 255);
    upload(white.data(), 8);
    whiteUv_ = Vec2(0.5f, 0.5f);
    return false;
}

void Font::upload(const unsigned char* atlas, int size) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, atlas);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool Font::loadFaces(const std::filesystem::path& dir, std::string& error) {
    const char* names[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
    // The parser trusts every offset in a font: a damaged file is refused here, as a missing one is.
    static_assert(kFirstChar == 32 && kFirstChar + kCharCount - 1 == 255, "kFontFile checks Latin-1");
    std::vector<std::vector<unsigned char>> faces;
    for (const char* name : names) {
        faces.emplace_back();
        if (!loadAsset(dir / name, kFontFile, faces.back(), error)) return false;
    }
    std::vector<unsigned char> atlas;
    std::string why;
    if (!bake(std::move(faces), atlas, why)) {
        error = "font " + dir.string() + " could not be loaded: " + why;
        return false;
    }
    upload(atlas.data(), kAtlasSize);
    glyphs_ = true;
    return true;
}

bool Font::bake(std::vector<std::vector<unsigned char>> faces, std::vector<unsigned char>& atlas, std::string& error) {
    if (faces.size() != 2) {
        error = "a regular and a bold face are needed";
        return false;
    }
    files_ = std::move(faces);
    atlas.assign(std::size_t(kAtlasSize) * kAtlasSize, 0);
    // The bottom rows stay out of the packer: a white block for solid shapes lives there.
    const int packHeight = kAtlasSize - 8;
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, atlas.data(), kAtlasSize, packHeight, kAtlasSize, 1, nullptr)) {
        error = "font atlas could not be set up";
        return false;
    }
    for (int face = 0; face < 2; ++face) {
        stbtt_fontinfo info;
        if (!stbtt_InitFont(&info, files_[face].data(), stbtt_GetFontOffsetForIndex(files_[face].data(), 0))) {
            stbtt_PackEnd(&pack);
            error = std::string(face == 0 ? "the regular" : "the bold") + " face is not a TrueType font";
            return false;
        }
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        for (int si = 0; si < (face == 0 ? kRegularSizes : 3); ++si) {
            const float size = kSizes[si];
            auto* b = new Baked{};
            b->face = FontFace(face);
            b->pixelSize = size;
            const float scale = stbtt_ScaleForPixelHeight(&info, size);
            b->ascent = float(ascent) * scale;
            b->descent = float(descent) * scale;
            b->lineGap = float(gap) * scale;
            stbtt_PackSetOversampling(&pack, size < 30 ? 2 : 1, size < 30 ? 2 : 1);
            if (!stbtt_PackFontRange(&pack, files_[face].data(), 0, size, kFirstChar, kCharCount, b->chars)) {
                delete b;
                stbtt_PackEnd(&pack);
                error = "font atlas too small";
                return false;
            }
            baked_.push_back(b);
        }
    }
    stbtt_PackEnd(&pack);
    for (int y = kAtlasSize - 6; y < kAtlasSize - 2; ++y)
        for (int x = 2; x < 6; ++x) atlas[std::size_t(y) * kAtlasSize + x] = 255;
    whiteUv_ = Vec2(4.0f / kAtlasSize, (kAtlasSize - 4.0f) / kAtlasSize);
    return true;
}

const Font::Baked& Font::pick(FontFace face, float pixelSize) const {
    // The smallest bake that is not much smaller than asked: scaling down stays sharp, up blurs.
    const Baked* best = nullptr;
    for (const Baked* b : baked_) {
        if (b->face != face) continue;
        if (!best || (best->pixelSize < pixelSize * 0.9f && b->pixelSize > best->pixelSize)) best = b;
    }
    return *best;
}

float Font::lineHeight(FontFace face, float px) const {
    const Baked& b = pick(face, px);
    return (b.ascent - b.descent + b.lineGap) * px / b.pixelSize;
}

float Font::ascent(FontFace face, float px) const {
    const Baked& b = pick(face, px);
    return b.ascent * px / b.pixelSize;
}

float Font::width(FontFace face, float px, std::string_view s) const {
    const Baked& b = pick(face, px);
    float w = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::uint32_t cp = nextCodePoint(s, i);
        if (cp < kFirstChar || cp >= kFirstChar + kCharCount) cp = '?';
        w += b.chars[cp - kFirstChar].xadvance;
    }
    return w * px / b.pixelSize;
}

void Font::layoutLine(FontFace face, float px, std::string_view s, Vec2 origin, std::vector<GlyphQuad>& out) const {
    const Baked& b = pick(face, px);
    const float k = px / b.pixelSize;
    // stb works in y-down pixels at the baked size: lay out there, then scale and flip.
    float x = 0, y = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::uint32_t cp = nextCodePoint(s, i);
        if (cp < kFirstChar || cp >= kFirstChar + kCharCount) cp = '?';
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(b.chars, kAtlasSize, kAtlasSize, int(cp - kFirstChar), &x, &y, &q, 0);
        if (cp == ' ') continue;
        GlyphQuad g;
        g.min = Vec2(origin.x + q.x0 * k, origin.y - q.y1 * k);
        g.max = Vec2(origin.x + q.x1 * k, origin.y - q.y0 * k);
        g.uvMin = Vec2(q.s0, q.t1);
        g.uvMax = Vec2(q.s1, q.t0);
        out.push_back(g);
    }
}

std::vector<std::string> Font::wrap(FontFace face, float px, std::string_view text, float maxWidth) const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view para = text.substr(start, end - start);
        std::string line;
        std::size_t pos = 0;
        while (pos <= para.size()) {
            std::size_t space = para.find(' ', pos);
            if (space == std::string_view::npos) space = para.size();
            std::string_view word = para.substr(pos, space - pos);
            std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            if (!line.empty() && width(face, px, candidate) > maxWidth) {
                lines.push_back(line);
                line = std::string(word);
            } else {
                line = std::move(candidate);
            }
            pos = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace sd::gl
