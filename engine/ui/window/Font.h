#pragma once
// Text through stb_truetype: the regular and bold faces of the shipped font, each baked at a small
// and a large pixel size into one atlas texture (single channel: coverage). Layout works in screen
// pixels with y up; the renderer turns the returned glyph quads into triangles.
//
// A size is baked the first time text asks for it, so the first frame pays only for the sizes it
// shows; bakeAll() bakes the rest ahead (after the first frame). The texture, with its smaller
// levels made here rather than by the driver (slow on a software renderer), follows at upload().
#include <epoxy/gl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace sd::gl {

enum class FontFace { Regular = 0, Bold = 1 };

struct GlyphQuad {
    Vec2 min, max;      // screen pixels, y up
    Vec2 uvMin, uvMax;  // uvMin at min
};

class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Loads both faces from `dir` (DejaVuSans.ttf, DejaVuSans-Bold.ttf). False with `error` set when
    // a file is missing or damaged: then there is no text (panels and buttons need no atlas).
    bool load(const std::filesystem::path& dir, std::string& error);
    // What load() does with the two faces (regular, bold) once read and checked, short of the texture,
    // with every size baked at once into `atlas` (a square of one channel). Needs no GL context.
    bool bake(std::vector<std::vector<unsigned char>> faces, std::vector<unsigned char>& atlas, std::string& error);
    // Bakes every size not baked yet.
    void bakeAll();
    // Sends what was baked since the last call to the texture (call before drawing with it).
    void upload();
    bool ok() const { return texture_ != 0; }
    GLuint texture() const { return texture_; }
    // Texture coordinate of an all-white texel, for solid shapes drawn in the same batch.
    Vec2 whiteUv() const { return whiteUv_; }

    float lineHeight(FontFace face, float pixelSize) const;
    float ascent(FontFace face, float pixelSize) const;
    float width(FontFace face, float pixelSize, std::string_view utf8) const;
    // Quads of one line whose baseline starts at `origin`.
    void layoutLine(FontFace face, float pixelSize, std::string_view utf8, Vec2 origin, std::vector<GlyphQuad>& out) const;

    // Splits text into lines that fit `maxWidth` (at spaces; explicit '\n' always breaks).
    std::vector<std::string> wrap(FontFace face, float pixelSize, std::string_view utf8, float maxWidth) const;

private:
    struct Baked;
    struct Packer;
    // Takes the faces: every size's measures now, the packer ready for their glyphs.
    bool prepare(std::vector<std::vector<unsigned char>> faces, std::string& error);
    // The bake that serves text of that size, baked now if it was not yet.
    const Baked& pick(FontFace face, float pixelSize) const;
    void bakeSize(Baked& b) const;
    std::vector<Baked*> baked_;
    std::vector<std::vector<unsigned char>> files_;
    std::unique_ptr<Packer> packer_;  // the atlas in memory and the packing state; null once full
    mutable bool dirty_ = false;      // baked since the last upload
    GLuint texture_ = 0;
    Vec2 whiteUv_{0, 0};
};

// Decodes the next code point of UTF-8 text (bad bytes read as '?').
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i);

}  // namespace sd::gl
