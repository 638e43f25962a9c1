#pragma once
// Sound files: 16-bit PCM WAV, read into mono samples for the mixer and written from a recorded mix.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sd {

// A clip as the mixer plays it: mono samples in -1..1 at the clip's own rate.
struct PcmClip {
    std::vector<float> samples;
    int rate = 0;
    double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0.0; }
};

// Reads a 16-bit PCM WAV of one or two channels (two are averaged). False with `error` set when the
// file is missing, is not a WAV, or holds another encoding.
bool readWav(const std::filesystem::path& file, PcmClip& out, std::string& error);

// Writes interleaved 16-bit samples as a WAV. False when the file cannot be written.
bool writeWav(const std::filesystem::path& file, const std::vector<std::int16_t>& samples, int rate, int channels);

}  // namespace sd
