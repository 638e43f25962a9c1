#pragma once
// Game time and real time. The engine hands time to the game; game code never reads the wall clock.
//
// Headless, each frame advances real time by the frame time and game time by the frame time times
// the time scale. Windowed, the frame time comes from the display-paced clock (capped).
//
// While the game is suspended (Engine::setSuspended: a full-screen ad is up) its frames advance real
// time only: game time and the game's own real time (the clock of real-time waits) stand still, the
// deltas are 0, and the game carries on where it was when it resumes.
#include <cstdint>
#include <functional>

namespace sd {

enum class Clock { Game, Real };

class Time {
public:
    static constexpr float kFixedStep = 0.02f;

    float time() const { return float(gameTime_); }               // game seconds since start
    double timeExact() const { return gameTime_; }
    // Real seconds of frames since start, the frames of a suspension included.
    float realtimeSinceStartup() const { return float(realTime_); }
    double realTimeExact() const { return realTime_; }
    // Real seconds the game has run: real time less its suspensions. Real-time waits count these.
    double awakeRealTimeExact() const { return awakeRealTime_; }
    double now(Clock c) const { return c == Clock::Game ? gameTime_ : awakeRealTime_; }
    // The frame's scaled delta; inside a fixed step this is the fixed step.
    float deltaTime() const { return inFixedStep_ ? kFixedStep : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    float fixedDeltaTime() const { return kFixedStep; }
    float timeScale() const { return timeScale_; }
    // Sets the global time scale (1 at start); negative values are taken as 0.
    void setTimeScale(float scale);
    std::uint64_t frameCount() const { return frameCount_; }

    // Engine side.
    void beginFrame(float frameSeconds, bool suspended = false);  // advances the clocks
    void setInFixedStep(bool on) { inFixedStep_ = on; }
    // Called whenever the time scale is set, for the journal.
    std::function<void(float)> onTimeScaleSet;

private:
    double gameTime_ = 0;
    double realTime_ = 0;
    double awakeRealTime_ = 0;
    float deltaTime_ = 0;
    float unscaledDelta_ = 0;
    float timeScale_ = 1;
    bool inFixedStep_ = false;
    std::uint64_t frameCount_ = 0;
};

}  // namespace sd
