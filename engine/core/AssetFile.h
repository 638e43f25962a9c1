#pragma once
// Loading an asset file (a font, a sound; textures to come) for a parser that trusts its input: the
// file is read whole and checked for its kind first. A file that is missing, unreadable, too large or
// damaged gives one clear error of the same form, and the caller carries on without it (no text, a
// silent clip, a plain colour), never handing a bad file to the parser.
//
// A new kind is a row: its name, its size limit and its check, next to the code that uses it, e.g.
//   inline const AssetKind kTextureFile{"texture", 256u << 20, checkPngImage};
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sd {

struct AssetKind {
    const char* name;        // "font", "sound": how messages call such a file
    std::uint64_t maxBytes;  // a larger file is refused before it is read
    // True when the parser may be given `bytes`; false with `why` set.
    bool (*check)(const std::vector<unsigned char>& bytes, std::string& why);
};

// Reads `file` into `bytes` and checks it as `kind`. False with `error` set to
// "<kind> <label> could not be loaded: <why>" (label: the file's path unless given).
bool loadAsset(const std::filesystem::path& file, const AssetKind& kind, std::vector<unsigned char>& bytes,
               std::string& error, const std::string& label = {});

}  // namespace sd
