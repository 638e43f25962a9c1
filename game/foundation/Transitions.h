#pragma once
// The two ways a scene is left.
//
// Delayed transition (a button): click sound on the controller's own audio source, the handler's
// interstitial, (level run and free roam only) time scale back to 1, the loading overlay shown, then
// a timed wait in game time and the load. A started wait is never cancelled; the scene change ends it.
//
// Immediate transition (the end of a run): the outcome keys are written and "Game Over" is loaded
// synchronously at once. No click, no ad, no overlay, no wait.
//
// The pieces are separate functions as well, for handlers that put their own steps between them
// (the free-mode button writes "modeSelect" before its overlay; the results screen's Next stops
// after the interstitial when the last level is reached).
#include <functional>
#include <optional>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

namespace game {

class AdsManager;

enum class SceneLoad { Sync, Async };

// An interstitial placement of AdsManager, e.g. &AdsManager::ShowAdmob_Vantor; null for none.
using Interstitial = void (AdsManager::*)();

struct DelayedTransition {
    sd::AudioClip click;                  // empty: no click
    Interstitial interstitial = nullptr;  // null: no ad
    bool resetTimeScale = false;          // handlers that can be pressed while paused
    sd::ObjectRef loading;                // the loading overlay to show (none: nothing shown)
    float wait = 2.0f;                    // seconds of game time
    std::string target;                   // scene to load
    SceneLoad load = SceneLoad::Async;
    std::string sequence;                 // name of the timed sequence (Wait, menuWait, free...)
    std::function<void()> beforeOverlay;  // a handler's own step between the ad and the overlay
    std::function<void()> beforeLoad;     // a handler's own step after the wait, before the load
};

// Runs the whole delayed pattern from `owner` (its object's audio source plays the click; the wait
// belongs to its scene). Returns the id of the started sequence.
sd::SequenceId startDelayedTransition(sd::Behaviour& owner, const DelayedTransition& t);

// The pieces.
void playClick(sd::Behaviour& owner, const sd::AudioClip& click);
void requestInterstitial(Interstitial interstitial);  // through AdsManager::Instance; none: nothing
void showOverlay(const sd::ObjectRef& overlay);
void loadScene(sd::Behaviour& owner, const std::string& target, SceneLoad load);
sd::SequenceId loadAfter(sd::Behaviour& owner, float seconds, std::string target, SceneLoad load,
                         std::string sequence, std::function<void()> beforeLoad = {});

// What the end of a run writes: "Earning" and "Time" only when given, then "GameOver".
struct RunOutcome {
    std::string gameOver;
    std::optional<int> earning;
    std::optional<int> time;
};

// The outcomes as the run controllers write them.
RunOutcome levelCompleteOutcome(int secondsLeft);  // level run: 150 and the seconds left
RunOutcome freeRoamCompleteOutcome();              // free roam: 150, "Time" untouched
RunOutcome crashOutcome();                         // 0 and 0
RunOutcome timeUpOutcome();                        // 0 and 0
RunOutcome levelSkippedOutcome();                  // neither written

// Writes the outcome keys and loads "Game Over" synchronously.
void endRun(sd::Behaviour& owner, const RunOutcome& outcome);

// Coins credited for a completed level.
inline constexpr int kLevelCompleteEarning = 150;

}  // namespace game
