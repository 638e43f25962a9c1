#pragma once
// The check an image file passes before the image decoder sees it: a PNG whose chunks all lie inside
// the file with their checksums right, a header first (of a size the game can hold) and an end.
#include <string>
#include <vector>

#include "engine/core/AssetFile.h"

namespace sd {

bool checkPng(const std::vector<unsigned char>& bytes, std::string& why);

// An image as the game loads it (the window's icon; textures to come).
inline const AssetKind kImageFile{"image", 256u << 20, checkPng};

}  // namespace sd
