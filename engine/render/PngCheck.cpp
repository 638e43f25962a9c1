/*
 * Walks a PNG from its signature to its IEND chunk, testing structure and checksums without
 * decoding any pixels. Each chunk's length is tested before the bytes it covers are read. The
 * first fault ends the walk with its reason in `why`, which is left alone on success.
 */
#include "engine/render/PngCheck.h"

#include <cstdint>
#include <cstring>

#include "engine/core/Crc32.h"

namespace sd {

namespace {

std::uint32_t be32(const unsigned char* p) { return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]; }

constexpr std::uint32_t kMaxSide = 16384;

}  // namespace

bool checkPng(const std::vector<unsigned char>& bytes, std::string& why) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        why = "not a PNG file";
        return false;
    }
    bool first = true;
    for (std::size_t at = 8;;) {
        // 12 bytes is an empty chunk: length, type and checksum, 4 each. `at` never passes the
        // end, so the subtraction cannot wrap.
        if (bytes.size() - at < 12) {
            why = "it ends before its last chunk";
            return false;
        }
        const unsigned char* chunk = bytes.data() + at;
        const std::uint32_t length = be32(chunk);
        const std::string type(reinterpret_cast<const char*>(chunk + 4), 4);
        // In a 100-byte file the chunk at 8 may hold at most 80 bytes of data.
        if (length > bytes.size() - at - 12) {
            why = "its '" + type + "' chunk runs past the end of the file";
            return false;
        }
        // The checksum covers the type and the data, not the length.
        if (crc32(chunk + 4, 4 + std::size_t(length)) != be32(chunk + 8 + length)) {
            why = "its '" + type + "' chunk is damaged (checksum)";
            return false;
        }
        if (first) {
            // Read as 0 from a chunk too short to hold them; the test below then refuses it.
            const std::uint32_t width = length >= 8 ? be32(chunk + 8) : 0, height = length >= 8 ? be32(chunk + 12) : 0;
            if (type != "IHDR" || length != 13) {
                why = "it does not start with its header";
                return false;
            }
            if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
                why = "it is " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
                return false;
            }
            first = false;
        }
        if (type == "IEND") return true;
        at += 12 + std::size_t(length);
    }
}

}  // namespace sd
