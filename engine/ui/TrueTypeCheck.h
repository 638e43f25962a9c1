#pragma once
// The check a TrueType font file passes before the font parser sees it. The parser trusts every
// offset in the file, so a truncated or damaged font would make it read past the end of the file's
// buffer: here each table, and everything the parser reads to draw the characters the game uses,
// is checked against the file's size and the format's rules first.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/AssetFile.h"

namespace sd {

// True when `bytes` hold a TrueType font (glyph outlines, not CFF) whose tables the parser may
// read for the code points first..last. False with `why` saying what is wrong, e.g. "the 'glyf'
// table runs past the end of the file".
bool checkTrueTypeFont(const std::vector<unsigned char>& bytes, std::string& why, std::uint32_t first = 32,
                       std::uint32_t last = 255);

// A font file as the interface loads it: Latin-1 text.
inline const AssetKind kFontFile{"font", 64u << 20,
                                 [](const std::vector<unsigned char>& bytes, std::string& why) { return checkTrueTypeFont(bytes, why); }};

}  // namespace sd
