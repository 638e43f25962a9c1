/*
 * Converts frame time into whole sample frames, pulls them from the inherited mixer and, while
 * recording, appends them to a buffer that can be saved.
 */
#include "engine/audio/RecordingAudioDevice.h"

#include <cmath>

#include "engine/audio/WavFile.h"

namespace sd {

void RecordingAudioDevice::advance(double realSeconds) {
    if (!(realSeconds > 0)) return;
    // For 0.0167 s this adds 736.47 frames: 736 are made now and 0.47 carries over, so rounding
    // never accumulates.
    owed_ += realSeconds * kRate;
    const double whole = std::floor(owed_);
    owed_ -= whole;
    const int frames = int(whole);
    if (frames <= 0) return;
    if (!recording_) {
        render(nullptr, frames, 1);
        return;
    }
    const std::size_t at = recorded_.size();
    recorded_.resize(at + std::size_t(frames));
    render(recorded_.data() + at, frames, 1);
}

void RecordingAudioDevice::startRecording() {
    recording_ = true;
    recorded_.clear();
}

bool RecordingAudioDevice::writeRecording(const std::filesystem::path& file) const {
    return writeWav(file, recorded_, kRate, 1);
}

}  // namespace sd
