/*
 * Changes scene either through a click, an ad request, an overlay and a timed load, or directly
 * with a stored run outcome. startDelayedTransition calls the small helpers in a fixed order and
 * ends in loadAfter, whose step waits on game time and then calls loadScene. endRun takes the
 * RunOutcome built by one of the outcome functions and writes its keys before it loads.
 */
#include "game/foundation/Transitions.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "game/foundation/PrefKeys.h"
#include "game/foundation/SceneNames.h"
#include "game/services/AdsManager.h"

namespace game {

void playClick(sd::Behaviour& owner, const sd::AudioClip& click) {
    if (click.empty()) return;
    if (sd::AudioSource* source = owner.object().audio()) source->playOneShot(click);
}

void requestInterstitial(Interstitial interstitial) {
    if (!interstitial) return;
    if (AdsManager* ads = AdsManager::Instance.get()) (ads->*interstitial)();
}

void showOverlay(const sd::ObjectRef& overlay) {
    if (sd::SceneObject* o = overlay.get()) o->setActive(true);
}

void loadScene(sd::Behaviour& owner, const std::string& target, SceneLoad load) {
    if (load == SceneLoad::Sync)
        owner.scenes().load(target);
    else
        owner.scenes().loadAsync(target);
}

sd::SequenceId loadAfter(sd::Behaviour& owner, float seconds, std::string target, SceneLoad load,
                         std::string sequence, std::function<void()> beforeLoad) {
    sd::Behaviour* self = &owner;  // the step runs only while the owner's object exists
    // The step holds its own target and hook, since it runs after this call has returned and the
    // arguments are gone.
    return owner.after(
        sd::Clock::Game, seconds,
        [self, target = std::move(target), load, beforeLoad = std::move(beforeLoad)] {
            if (beforeLoad) beforeLoad();
            loadScene(*self, target, load);
        },
        std::move(sequence));
}

sd::SequenceId startDelayedTransition(sd::Behaviour& owner, const DelayedTransition& t) {
    playClick(owner, t.click);
    requestInterstitial(t.interstitial);
    // The wait below counts game time, which stands still at scale 0; from a paused scene it would
    // not end without this.
    if (t.resetTimeScale) owner.time().setTimeScale(1);
    if (t.beforeOverlay) t.beforeOverlay();
    showOverlay(t.loading);
    return loadAfter(owner, t.wait, t.target, t.load, t.sequence, t.beforeLoad);
}

RunOutcome levelCompleteOutcome(int secondsLeft) {
    return {outcome::LevelComplete, kLevelCompleteEarning, secondsLeft};
}
RunOutcome freeRoamCompleteOutcome() { return {outcome::LevelComplete, kLevelCompleteEarning, std::nullopt}; }
RunOutcome crashOutcome() { return {outcome::Crash, 0, 0}; }
RunOutcome timeUpOutcome() { return {outcome::TimeUp, 0, 0}; }
RunOutcome levelSkippedOutcome() { return {outcome::LevelSkipped, std::nullopt, std::nullopt}; }

void endRun(sd::Behaviour& owner, const RunOutcome& o) {
    sd::Prefs& prefs = owner.prefs();
    // An empty optional leaves the stored value as it was: a skipped level keeps both earlier
    // numbers, while a crash writes 0 over them.
    if (o.earning) prefs.setInt(keys::Earning, *o.earning);
    if (o.time) prefs.setInt(keys::Time, *o.time);
    prefs.setString(keys::GameOver, o.gameOver);
    owner.scenes().load(scenes::GameOverScene);
}

}  // namespace game
