#pragma once
// Sound files: 16-bit PCM WAV, read into mono samples for the mixer and written from a recorded mix.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/AssetFile.h"

namespace sd {

// A clip as the mixer plays it: mono samples in -1..1 at the clip's own rate.
struct PcmClip {
    std::vector<float> samples;
    int rate = 0;
    double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0.0; }
};

// True when `bytes` hold a WAV the mixer can play: 16-bit PCM of one or two channels, every chunk
// inside the file. False with `why` set.
bool checkWav(const std::vector<unsigned char>& bytes, std::string& why);

// A sound file as the game loads it (AssetFile.h): checked before it is decoded.
inline const AssetKind kSoundFile{"sound", 64u << 20, checkWav};

// Decodes the samples of a WAV that passed checkWav (two channels are averaged).
void decodeWav(const std::vector<unsigned char>& bytes, PcmClip& out);

// Reads, checks and decodes a sound file. False with `error` set as loadAsset sets it, naming the
// file by `label` (its path unless given) when it is missing, empty, too large or damaged.
bool readWav(const std::filesystem::path& file, PcmClip& out, std::string& error, const std::string& label = {});

// Writes interleaved 16-bit samples as a WAV. False when the file cannot be written.
bool writeWav(const std::filesystem::path& file, const std::vector<std::int16_t>& samples, int rate, int channels);

}  // namespace sd
