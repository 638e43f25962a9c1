/*
 * Computes a checksum one byte at a time with a 256-entry table, built on the first call and
 * shared by later ones.
 */
#include "engine/core/Crc32.h"

#include <array>

namespace sd {

std::uint32_t crc32(const void* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // Each pass shifts out the lowest bit, so eight passes cover one byte value.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    // Empty input gives 0, since this cancels the start value.
    return c ^ 0xFFFFFFFFu;
}

}  // namespace sd
