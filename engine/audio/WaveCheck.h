#pragma once
// The check a sound file passes before the audio library decodes it: a RIFF/WAVE file of plain
// samples whose chunks all lie inside the file.
#include <string>
#include <vector>

#include "engine/core/AssetFile.h"

namespace sd {

bool checkWaveSound(const std::vector<unsigned char>& bytes, std::string& why);

inline const AssetKind kSoundFile{"sound", 64u << 20, checkWaveSound};

}  // namespace sd
