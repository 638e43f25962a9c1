#pragma once
// Keeps at most a few frames handed to the driver and not yet drawn. A swap need not wait for the
// picture, and where it does not wait for the display either (vsync off, an off-screen driver) a
// program could hand the driver frame after frame while older ones are still being drawn: a
// software renderer then holds every one of them (hundreds of megabytes) and what is shown lags
// ever further behind the controls. Called after each swap, it waits until the frame `kFrames`
// swaps back is drawn, so drawing one frame still overlaps making the next.
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <utility>

namespace sd {

class FramesInFlight {
public:
    static constexpr std::size_t kFrames = 2;

    FramesInFlight() = default;
    ~FramesInFlight() { release(); }  // while the context is current
    FramesInFlight(const FramesInFlight&) = delete;
    FramesInFlight& operator=(const FramesInFlight&) = delete;

    void afterSwap() {
        GLsync& oldest = fences_[next_++ % kFrames];
        if (oldest) {
            glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(2'000'000'000));
            glDeleteSync(oldest);
        }
        oldest = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    void release() {
        for (GLsync& fence : fences_)
            if (fence) glDeleteSync(std::exchange(fence, nullptr));
    }

private:
    std::array<GLsync, kFrames> fences_{};
    std::uint64_t next_ = 0;
};

}  // namespace sd
