// Damages the game's own font as the input says (bytes set at chosen offsets, the file cut short)
// and hands the result to the font check; whatever passes is opened and baked by the font parser
// exactly as the interface does. Any sanitizer report is a finding: the check let through a file
// the parser cannot read safely.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/TrueTypeCheck.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace {

const std::vector<unsigned char>& shippedFont() {
    static const std::vector<unsigned char> font = [] {
        std::ifstream in(std::string(SD_SOURCE_DIR) + "/content/fonts/DejaVuSans.ttf", std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return font;
}

std::uint32_t word(const std::uint8_t* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24; }

}  // namespace

// Input: a 4-byte length to cut the font to (kept whole when it is beyond the end), then patches of
// 4 bytes of offset and 1 byte of value. Offsets below 64 KB land in the tables the parser reads
// first; above, anywhere in the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> font = shippedFont();
    if (font.empty()) return 0;
    if (size >= 4) {
        const std::uint32_t cut = word(data);
        if (cut < font.size()) font.resize(cut);
        data += 4;
        size -= 4;
    }
    for (; size >= 5 && !font.empty(); data += 5, size -= 5) {
        const std::uint32_t at = word(data);
        font[(at < 0x10000 ? at : at * 2654435761u) % font.size()] = data[4];
    }
    std::string why;
    if (!sd::checkTrueTypeFont(font, why)) return 0;
    auto exact = std::make_unique<unsigned char[]>(font.size());
    std::copy(font.begin(), font.end(), exact.get());
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, exact.get(), stbtt_GetFontOffsetForIndex(exact.get(), 0))) return 0;
    std::vector<unsigned char> atlas(256 * 256);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, atlas.data(), 256, 256, 256, 1, nullptr)) return 0;
    stbtt_packedchar chars[224];
    stbtt_PackSetOversampling(&pack, 2, 2);
    stbtt_PackFontRange(&pack, exact.get(), 0, 22.0f, 32, 224, chars);
    stbtt_PackEnd(&pack);
    return 0;
}
