#pragma once
// CRC-32 (the polynomial of zlib and PNG): the checksum of image chunks and replay files.
#include <cstddef>
#include <cstdint>

namespace sd {

std::uint32_t crc32(const void* data, std::size_t size);

}  // namespace sd
