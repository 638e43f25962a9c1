/*
 * Decides from the chunk headers and the format fields whether a sound may go on to be decoded,
 * without looking at the samples themselves. checkWaveSound steps from chunk to chunk, needs an
 * acceptable format chunk first and returns at the first data chunk. A refusal fills why with the
 * reason; success leaves it alone.
 */
#include "engine/audio/WaveCheck.h"

#include <cstdint>
#include <cstring>

namespace sd {

namespace {

std::uint32_t le32(const unsigned char* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }

}  // namespace

bool checkWaveSound(const std::vector<unsigned char>& bytes, std::string& why) {
    const std::size_t size = bytes.size();
    const unsigned char* b = bytes.data();
    if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        why = "not a WAV file";
        return false;
    }
    bool haveFormat = false;
    std::uint16_t blockAlign = 0;
    for (std::size_t at = 12; at + 8 <= size;) {
        const unsigned char* chunk = b + at;
        const std::uint64_t length = le32(chunk + 4);
        // The loop condition guarantees that size - at - 8 does not drop below zero and wrap.
        if (length > size - at - 8) {
            why = "its '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' chunk runs past the end of the file";
            return false;
        }
        const unsigned char* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // A chunk shorter than 16 bytes yields zeros instead of reads past its end, and the
            // next test refuses it.
            const std::uint16_t format = length >= 16 ? le16(body) : 0;
            const std::uint16_t channels = length >= 16 ? le16(body + 2) : 0, bits = length >= 16 ? le16(body + 14) : 0;
            const std::uint32_t rate = length >= 16 ? le32(body + 4) : 0;
            blockAlign = length >= 16 ? le16(body + 12) : 0;
            if (length < 16 || (format != 1 && format != 3 && format != 0xFFFE)) {
                why = "not a WAV file of plain samples";
                return false;
            }
            // The frame size must agree with the other fields: stereo at 24 bits needs 2 * (24 /
            // 8) = 6 bytes.
            if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000 || (bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
                blockAlign != channels * (bits / 8)) {
                why = "its format chunk describes no sound that can be played";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                why = "its samples come before their format";
                return false;
            }
            // An accepted format has a blockAlign of at least 1, so an empty chunk fails here too;
            // less than one whole frame counts as no sound.
            if (length < blockAlign) {
                why = "it holds no sound";
                return false;
            }
            return true;
        }
        // A 5-byte chunk moves at by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);  // chunks are padded to an even length
    }
    why = haveFormat ? "it has no samples (no 'data' chunk)" : "it has no format chunk";
    return false;
}

}  // namespace sd
