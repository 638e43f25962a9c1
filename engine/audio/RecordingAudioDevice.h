#pragma once
// The headless audio device: the engine's frames move its voices on (each frame by its real time),
// so what plays, at what volume and pitch, is known at every frame without a sound card. It can keep
// the mix it makes, to be written as a WAV and measured: the same mixer as the window's device, so
// the recording is what a player would have heard.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/audio/MixingAudioDevice.h"

namespace sd {

class RecordingAudioDevice final : public MixingAudioDevice {
public:
    static constexpr int kRate = 44100;

    RecordingAudioDevice(std::filesystem::path contentDir, Log& log) : MixingAudioDevice(std::move(contentDir), log, kRate) {}

    void advance(double realSeconds) override;

    // From now on the mix of every frame is kept (mono, kRate samples a second).
    void startRecording();
    void stopRecording() { recording_ = false; }
    bool recording() const { return recording_; }
    const std::vector<std::int16_t>& recorded() const { return recorded_; }
    bool writeRecording(const std::filesystem::path& file) const;

private:
    bool recording_ = false;
    double owed_ = 0;  // frames of the mix due but not yet made (a frame time is not a whole number of samples)
    std::vector<std::int16_t> recorded_;
};

}  // namespace sd
