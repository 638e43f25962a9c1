// Asset files checked before their parsers see them: the game's own fonts and sounds pass; missing,
// empty, truncated and random files are refused with one clear error each; and whatever a damaged
// font file looks like, what passes the check is safe for the font parser (ASan watches it read).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "engine/audio/WavFile.h"
#include "engine/core/AssetFile.h"
#include "engine/render/PngCheck.h"
#include "engine/ui/TrueTypeCheck.h"
#include "engine/ui/window/Font.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

Bytes readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

fs::path content(const char* rel) { return fs::path(SD_SOURCE_DIR) / "content" / rel; }

struct Kind {
    const char* file;  // under content/
    const sd::AssetKind& kind;
};

const Kind kKinds[] = {
    {"fonts/DejaVuSans.ttf", sd::kFontFile},
    {"fonts/DejaVuSans-Bold.ttf", sd::kFontFile},
    {"sounds/click.wav", sd::kSoundFile},
    {"sounds/engine.wav", sd::kSoundFile},
    {"icons/hicolor/64x64/apps/stuntdrive.png", sd::kImageFile},
    {"icons/hicolor/16x16/apps/stuntdrive.png", sd::kImageFile},
};

// A way to spoil a good file: the bytes to write instead (none: the file is left out).
struct Damage {
    const char* what;
    std::function<std::optional<Bytes>(const Bytes& good)> spoil;
    const char* reason;  // part of the message
};

Bytes randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<unsigned char>(rng());
    return b;
}

const Damage kDamages[] = {
    {"missing", [](const Bytes&) { return std::optional<Bytes>(); }, "not found"},
    {"empty", [](const Bytes&) { return std::optional<Bytes>(Bytes()); }, "the file is empty"},
    {"truncated to half", [](const Bytes& g) { return std::optional<Bytes>(Bytes(g.begin(), g.begin() + long(g.size() / 2))); }, "damaged: "},
    {"truncated to its first 40 bytes", [](const Bytes& g) { return std::optional<Bytes>(Bytes(g.begin(), g.begin() + 40)); }, "damaged: "},
    {"random bytes", [](const Bytes& g) { return std::optional<Bytes>(randomBytes(g.size(), 7)); }, "damaged: "},
    {"its own header, then random bytes",
     [](const Bytes& g) {
         Bytes b = randomBytes(g.size(), 11);
         std::copy(g.begin(), g.begin() + 12, b.begin());
         return std::optional<Bytes>(b);
     },
     "damaged: "},
};

TEST(AssetFiles, GoodFilesLoadAndSpoiledOnesAreRefusedWithTheirReason) {
    for (const Kind& k : kKinds) {
        const Bytes good = readBytes(content(k.file));
        ASSERT_FALSE(good.empty()) << k.file;
        sd::test::TempDir dir;
        const fs::path file = dir.path() / fs::path(k.file).filename();
        {
            writeBytes(file, good);
            Bytes loaded;
            std::string error;
            EXPECT_TRUE(sd::loadAsset(file, k.kind, loaded, error)) << error;
            EXPECT_EQ(loaded, good);
        }
        for (const Damage& d : kDamages) {
            SCOPED_TRACE(std::string(k.file) + ", " + d.what);
            fs::remove(file);
            if (auto bytes = d.spoil(good)) writeBytes(file, *bytes);
            Bytes loaded;
            std::string error;
            EXPECT_FALSE(sd::loadAsset(file, k.kind, loaded, error, k.file));
            EXPECT_EQ(error.rfind(std::string(k.kind.name) + " " + k.file + " could not be loaded: " + d.reason, 0), 0u) << error;
            EXPECT_TRUE(loaded.empty());
        }
    }
}

// The tables of a font file, by tag: where they are, to aim damage at them.
std::map<std::string, std::pair<std::size_t, std::size_t>> tablesOf(const Bytes& font) {
    auto u16 = [&](std::size_t at) { return std::size_t(font[at] << 8 | font[at + 1]); };
    auto u32 = [&](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
    std::map<std::string, std::pair<std::size_t, std::size_t>> tables;
    tables["directory"] = {0, 12 + 16 * u16(4)};
    for (std::size_t i = 0; i < u16(4); ++i) {
        const std::size_t record = 12 + 16 * i;
        tables[std::string(reinterpret_cast<const char*>(&font[record]), 4)] = {u32(record + 8), u32(record + 12)};
    }
    return tables;
}

// What the interface does with a font that passed the check: bake it, as both faces, into its atlas.
// Each face lies in a buffer of exactly its size, so that a read past its end is caught.
void bake(const Bytes& font) {
    sd::gl::Font interfaceFont;
    std::vector<unsigned char> atlas;
    std::string error;
    interfaceFont.bake({font, font}, atlas, error);
}

TEST(AssetFiles, WhateverADamagedFontLooksLikeWhatPassesIsSafeForTheParser) {
    const Bytes good = readBytes(content("fonts/DejaVuSans.ttf"));
    const auto tables = tablesOf(good);
    const char* targets[] = {"directory", "head", "hhea", "maxp", "hmtx", "loca", "cmap", "glyf"};
    std::mt19937 rng(2024);
    int refused = 0, passed = 0;
    for (int mutant = 0; mutant < 300; ++mutant) {
        Bytes font = good;
        const auto [offset, length] = tables.at(targets[rng() % std::size(targets)]);
        // In the glyph table, aim at the glyphs of the characters the game draws (the start of it).
        const std::size_t span = std::min<std::size_t>(length, 4096);
        for (unsigned flips = 1 + rng() % 8; flips > 0; --flips) font[offset + rng() % span] = static_cast<unsigned char>(rng());
        if (rng() % 4 == 0) font.resize(offset + rng() % std::max<std::size_t>(span, 1));
        std::string why;
        if (sd::checkTrueTypeFont(font, why)) {
            ++passed;
            bake(font);
        } else {
            ++refused;
            EXPECT_FALSE(why.empty());
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(passed, 0) << "some damage is harmless (a changed metric, a moved point) and may pass";
    std::string why;
    EXPECT_TRUE(sd::checkTrueTypeFont(good, why)) << why;
}

}  // namespace
