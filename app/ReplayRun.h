#pragma once
// Playing a recorded run again through the real simulation: its level loaded with its vehicle,
// the vehicle driven by the recorded commands, the recorded frames run one by one.
#include <optional>

#include "app/GameRun.h"
#include "components/replay/Replay.h"
#include "engine/core/Engine.h"
#include "engine/platform/Presenter.h"

namespace sd::app {

// Plays `replay` on the engine from its level's first frame (the level's scene loaded now, or at the
// next frame when a scene is already running), drawing each frame when a presenter is given.
// Returns what the replayed run did, or nullopt when its level did not end with the recording.
std::optional<replay::Replay> playRecordedRun(Engine& engine, const replay::Replay& replay, Presenter* presenter = nullptr);

// One display frame of watching a replay in a window (a replay started from the results screen, or
// --replay): the viewer's keys (Space or P pauses, Right / Up and Left / Down step the speed
// through 0.25x to 4x, C swaps the chase camera for a free one orbiting the vehicle, dragged with
// the mouse or turned with A / D and W / S, Escape leaves), then the recorded frames due at its speed. The level never
// sees the viewer's keys. After the last frame (or Escape) the main menu follows. False when no
// replay is being watched: the frame is then the game's own.
bool watchReplayFrame(Engine& engine, float displaySeconds);

// The outcome, "Time", score and finish position match to the bit.
bool sameOutcome(const replay::Replay& a, const replay::Replay& b);

// `--replay FILE`: plays the file on a save store in memory (nothing of the player's is touched),
// in a window unless headless, and prints the replayed outcome against the recorded one. 0 when they match, 1 when they do not,
// 2 when the file cannot be used.
int runReplay(const Options& options, const PresenterFactory& makePresenter);

}  // namespace sd::app
