#pragma once
// The scene-wide conventions every controller follows.
//
// Time scale: the game uses only 0 (paused) and 1. Every handler that can be pressed while it is 0
// sets it back to 1 before its game-time wait or its load.
// Audio pause: on only while the level run is paused; the scenes that can follow a pause switch it off.
// Screen sleep: set to never by the scenes that keep the player watching; the game never sets it back.
#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"

namespace game {

inline void pauseTime(sd::Behaviour& b) { b.time().setTimeScale(0); }
inline void resumeTime(sd::Behaviour& b) { b.time().setTimeScale(1); }
inline void setAudioPaused(sd::Behaviour& b, bool paused) { b.audio().setPaused(paused); }
inline void keepScreenOn(sd::Behaviour& b) { b.platform().setSleepTimeout(sd::Platform::kSleepNever); }

}  // namespace game
