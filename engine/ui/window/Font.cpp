#include "engine/ui/window/Font.h"

#include <algorithm>
#include <cmath>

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
    bool ready = false;              // the glyphs are in the atlas
    bool failed = false;             // the atlas had no room left
};

// The atlas while sizes are still being baked into it: each of its levels in memory (level 0 is
// what stb packs into), and the rows baked since the last upload.
struct Font::Packer {
    std::vector<std::vector<unsigned char>> levels;
    stbtt_pack_context pack{};
    bool open = false;
    bool uploaded = false;  // the texture has its levels
    int dirtyTop = kAtlasSize, dirtyBottom = 0;
    ~Packer() {
        if (open) stbtt_PackEnd(&pack);
    }
    void touch(int top, int bottom) {
        dirtyTop = std::min(dirtyTop, std::max(top, 0));
        dirtyBottom = std::max(dirtyBottom, std::min(bottom, kAtlasSize));
    }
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

Font::Font() = default;

Font::~Font() {
    for (Baked* b : baked_) delete b;
    if (texture_) glDeleteTextures(1, &texture_);
}

namespace {

// The rows [top, bottom) of level 0 changed: each smaller level's rows below them become the mean
// of the four texels above, and go to the texture (all of each level the first time).
void uploadLevels(std::vector<std::vector<unsigned char>>& levels, int top, int bottom, bool first) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t level = 0; level < levels.size(); ++level) {
        const int size = kAtlasSize >> level;
        if (level > 0) {
            top /= 2;
            bottom = (bottom + 1) / 2;
            const std::vector<unsigned char>& above = levels[level - 1];
            std::vector<unsigned char>& below = levels[level];
            const std::size_t from = std::size_t(size) * 2;
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < size; ++x) {
                    const unsigned char* p = &above[std::size_t(y) * 2 * from + std::size_t(x) * 2];
                    below[std::size_t(y) * std::size_t(size) + std::size_t(x)] =
                        static_cast<unsigned char>((p[0] + p[1] + p[from] + p[from + 1] + 2) / 4);
                }
        }
        const unsigned char* data = levels[level].data();
        if (first)
            glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, data);
        else if (bottom > top)
            glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, top, size, bottom - top, GL_RED, GL_UNSIGNED_BYTE,
                            data + std::size_t(top) * std::size_t(size));
    }
}

}  // namespace

bool Font::load(const std::filesystem::path& dir, std::string& error) {
    const char* names[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
    // The parser trusts every offset in a font: a damaged file is refused here, as a missing one is.
    // Then there is no text, but panels and buttons (drawn without the atlas) still show.
    static_assert(kFirstChar == 32 && kFirstChar + kCharCount - 1 == 255, "kFontFile checks Latin-1");
    std::vector<std::vector<unsigned char>> faces;
    for (const char* name : names) {
        faces.emplace_back();
        if (!loadAsset(dir / name, kFontFile, faces.back(), error)) return false;
    }
    std::string why;
    if (!prepare(std::move(faces), why)) {
        error = "font " + dir.string() + " could not be loaded: " + why;
        return false;
    }

    // The texture's levels come with the first upload (uploading into storage made empty first
    // costs the software renderer twice).
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    dirty_ = true;
    return true;
}

bool Font::bake(std::vector<std::vector<unsigned char>> faces, std::vector<unsigned char>& atlas, std::string& error) {
    if (!prepare(std::move(faces), error)) return false;
    bakeAll();
    for (const Baked* b : baked_)
        if (!b->ready) {
            error = "font atlas too small";
            return false;
        }
    atlas = packer_->levels[0];
    return true;
}

bool Font::prepare(std::vector<std::vector<unsigned char>> faces, std::string& error) {
    if (faces.size() != 2) {
        error = "a regular and a bold face are needed";
        return false;
    }
    for (Baked* b : baked_) delete b;
    baked_.clear();
    files_ = std::move(faces);
    packer_ = std::make_unique<Packer>();
    for (int size = kAtlasSize; size >= 1; size /= 2) packer_->levels.emplace_back(std::size_t(size) * std::size_t(size), 0);
    std::vector<unsigned char>& atlas = packer_->levels[0];
    // The bottom rows stay out of the packer: a white block for solid shapes lives there.
    const int packHeight = kAtlasSize - 8;
    if (!stbtt_PackBegin(&packer_->pack, atlas.data(), kAtlasSize, packHeight, kAtlasSize, 1, nullptr)) {
        error = "font atlas could not be set up";
        return false;
    }
    packer_->open = true;
    // Every size's measures now (cheap); its glyphs when text first asks for it.
    for (int face = 0; face < 2; ++face) {
        stbtt_fontinfo info;
        if (!stbtt_InitFont(&info, files_[face].data(), stbtt_GetFontOffsetForIndex(files_[face].data(), 0))) {
            error = std::string(face == 0 ? "the regular" : "the bold") + " face is not a TrueType font";
            return false;
        }
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        for (int si = 0; si < (face == 0 ? kRegularSizes : 3); ++si) {
            auto* b = new Baked{};
            b->face = FontFace(face);
            b->pixelSize = kSizes[si];
            const float scale = stbtt_ScaleForPixelHeight(&info, b->pixelSize);
            b->ascent = float(ascent) * scale;
            b->descent = float(descent) * scale;
            b->lineGap = float(gap) * scale;
            baked_.push_back(b);
        }
    }
    for (int y = kAtlasSize - 6; y < kAtlasSize - 2; ++y)
        for (int x = 2; x < 6; ++x) atlas[std::size_t(y) * kAtlasSize + x] = 255;
    packer_->touch(kAtlasSize - 6, kAtlasSize - 2);
    whiteUv_ = Vec2(4.0f / kAtlasSize, (kAtlasSize - 4.0f) / kAtlasSize);
    return true;
}

void Font::bakeSize(Baked& b) const {
    if (b.ready || b.failed) return;
    if (!packer_ || !packer_->open) {
        b.failed = true;
        return;
    }
    stbtt_pack_context& pack = packer_->pack;
    stbtt_PackSetOversampling(&pack, b.pixelSize < 30 ? 2 : 1, b.pixelSize < 30 ? 2 : 1);
    const unsigned char* file = files_[std::size_t(b.face)].data();
    if (!stbtt_PackFontRange(&pack, file, 0, b.pixelSize, kFirstChar, kCharCount, b.chars)) {
        b.failed = true;  // text of this size uses the nearest size that did fit
        return;
    }
    b.ready = true;
    dirty_ = true;
    int top = kAtlasSize, bottom = 0;
    for (const stbtt_packedchar& c : b.chars)
        if (c.y1 > c.y0) top = std::min(top, int(c.y0)), bottom = std::max(bottom, int(c.y1));
    packer_->touch(top, bottom);
}

void Font::bakeAll() {
    for (Baked* b : baked_) bakeSize(*b);
}

void Font::upload() {
    if (!dirty_ || !texture_ || !packer_) return;
    dirty_ = false;
    glBindTexture(GL_TEXTURE_2D, texture_);
    Packer& p = *packer_;
    uploadLevels(p.levels, p.dirtyTop, p.dirtyBottom, !p.uploaded);
    p.uploaded = true;
    p.dirtyTop = kAtlasSize;
    p.dirtyBottom = 0;
    bool allBaked = true;
    for (const Baked* b : baked_) allBaked = allBaked && (b->ready || b->failed);
    if (allBaked) packer_.reset();  // nothing more will be baked: the memory goes
}

const Font::Baked& Font::pick(FontFace face, float pixelSize) const {
    // The smallest size that is not much smaller than asked: scaling down stays sharp, up blurs.
    Baked* want = nullptr;
    for (Baked* b : baked_)
        if (b->face == face && (!want || (want->pixelSize < pixelSize * 0.9f && b->pixelSize > want->pixelSize))) want = b;
    bakeSize(*want);
    if (want->ready) return *want;
    // No room left in the atlas for it: the nearest size of the face that has glyphs.
    Baked* nearest = nullptr;
    for (Baked* b : baked_) {
        if (b->face != face) continue;
        bakeSize(*b);
        if (b->ready && (!nearest || std::fabs(b->pixelSize - want->pixelSize) < std::fabs(nearest->pixelSize - want->pixelSize)))
            nearest = b;
    }
    return nearest ? *nearest : *want;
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
