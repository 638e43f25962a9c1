/*
 * Settles a finished run from what the prefs hold about it, then waits for a button. start()
 * credits the coins, fills in the figures and picks a panel by comparing the stored outcome
 * string; completed() does the extra work of a won level. The button handlers are reached by name
 * through methods(). Those that leave by way of the loading panel change scene after kWait, while
 * the replay loads at once.
 */
#include "game/menus/FinalGameOver.h"

#include <string>

#include "components/replay/ReplayPlayback.h"
#include "components/replay/ReplayStore.h"
#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Scenes.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Ui.h"
#include "game/foundation/PrefKeys.h"
#include "game/foundation/SceneNames.h"
#include "game/menus/MenuLinks.h"
#include "game/menus/ShowHide.h"
#include "game/services/AchievementNames.h"
#include "game/services/AchievementsLeaderboard.h"
#include "game/services/AdsManager.h"
#include "game/services/LeaderboardNames.h"

namespace game {

SD_REGISTER_BEHAVIOUR(FinalGameOver);

void FinalGameOver::describe(sd::Fields& f) {
    f.field("crash", crash);
    f.field("timeUp", timeUp);
    f.field("levelComplete", levelComplete);
    f.field("loading", loading);
    f.field("earningTxt", earningTxt);
    f.field("timeTxt", timeTxt);
    f.field("dialog", dialog);
    f.field("levelCompleteClip", levelCompleteClip);
    f.field("CrashClip", CrashClip);
    f.field("click", click);
    f.field("next", next);
    f.field("totalEarning", totalEarning);
}

void FinalGameOver::methods(sd::Methods<FinalGameOver>& m) {
    m.add("Restart", &FinalGameOver::Restart);
    m.add("mainMenu", &FinalGameOver::mainMenu);
    m.add("Next", &FinalGameOver::Next);
    m.add("rateuslater", &FinalGameOver::rateuslater);
    m.add("rateusnow", &FinalGameOver::rateusnow);
    // The button built in addReplayButton() refers to this method by the same string, so the two
    // must match.
    m.add("WatchReplay", &FinalGameOver::WatchReplay);
}

void FinalGameOver::wake() {
    // Nothing follows the last level; Next() checks for this itself as well.
    if (prefs().getInt(keys::Level) == kLastLevel) hide(next);
    addReplayButton();
}

// Built here rather than in the scene: it is there only when this run was recorded.
void FinalGameOver::addReplayButton() {
    const sd::replay::Replay* last = services().get<sd::replay::ReplayStore>().last();
    // The store may still hold an earlier run. A recording of level 3 is not offered after level
    // 4, nor one made with another vehicle.
    if (!last || last->level != prefs().getInt(keys::Level) || last->vehicle != prefs().getInt(keys::Vehicle)) return;
    // The panel is found through the time text, so without that text or its parent no button is
    // made.
    sd::SceneObject* panel = timeTxt.get() ? timeTxt.get()->parent() : nullptr;
    if (!panel) return;
    sd::SceneObject& b = objects().createObject("Watch Replay Button", panel);
    sd::UiRect& r = b.addUiRect();
    r.anchor = sd::Vec2(0.5f, 0.17f);
    r.offset = sd::Vec2(300, 0);
    r.size = sd::Vec2(170, 60);
    b.addImage().colour = sd::Colour{0.2f, 0.45f, 0.85f, 1};
    sd::Button& button = b.addButton();
    button.label = "REPLAY";
    sd::MethodBinding watch;
    watch.target = &object();
    watch.className = kClassName;
    watch.method = "WatchReplay";
    button.onClick.push_back(watch);
}

void FinalGameOver::WatchReplay() {
    // Fetched again at the click rather than kept from wake(), so no pointer into the store is
    // held in between.
    const sd::replay::Replay* last = services().get<sd::replay::ReplayStore>().last();
    if (!last) return;
    playclickSound();
    // Playback is started before the scene change is requested, with the recording still at hand.
    services().get<sd::replay::ReplayPlayback>().start(*last);
    scenes().load(scenes::GamePlay);
}

void FinalGameOver::start() {
    // Done first, so the outcome's sound below isn't started while audio is paused.
    audio().setPaused(false);
    // The run's coins are credited whatever the outcome.
    totalEarning = sd::math::addSaturated(prefs().getInt(keys::TotalEarning), prefs().getInt(keys::Earning));
    prefs().setInt(keys::TotalEarning, totalEarning);
    if (sd::SceneObject* o = timeTxt.get(); o && o->text())
        o->text()->text = " " + std::to_string(prefs().getInt(keys::Time)) + " Sec";
    if (sd::SceneObject* o = earningTxt.get(); o && o->text())
        o->text()->text = std::to_string(prefs().getInt(keys::Earning));

    // An outcome that matches none of the three shows no panel, though the coins and texts above
    // are already done.
    const std::string outcome = prefs().getString(keys::GameOver);
    if (outcome == outcome::TimeUp) {
        if (AdsManager::Instance) AdsManager::Instance->ShowVantor_Admob();
        playCrashSound();
        show(timeUp);
    }
    if (outcome == outcome::Crash) {
        if (AdsManager::Instance) AdsManager::Instance->ShowAdmob_Vantor();
        playCrashSound();
        show(crash);
    }
    if (outcome == outcome::LevelComplete) completed();
}

void FinalGameOver::completed() {
    if (AchievementsLeaderboard::Instance) AchievementsLeaderboard::Instance->SubmitLeaderboard(int(LeaderboardNames::Score));
    playCompleteSound();
    const int level = prefs().getInt(keys::Level);
    const int unlocked = prefs().getInt(keys::UnlockedLevel);
    // Only finishing the highest open level opens another: with 4 unlocked, completing 4 stores 5,
    // while replaying 2 changes nothing. Completing level 10 stores 11, and
    // Levelselection::unlockLevels() stops at its number of buttons.
    if (unlocked == level) prefs().setInt(keys::UnlockedLevel, sd::math::addSaturated(unlocked, 1));
    // "RateUs" stops the dialog; "Rateus" only records that it was shown.
    if (level % 3 == 0 && prefs().getInt(keys::RateUs) == 0) {
        show(dialog);
        prefs().setInt(keys::Rateus, 1);
    }
    if (AchievementsLeaderboard::Instance) {
        if (level == 1) AchievementsLeaderboard::Instance->SubmitAchievement(int(AchievementNames::Level1));
        else if (level == 5) AchievementsLeaderboard::Instance->SubmitAchievement(int(AchievementNames::Level5));
    }
    show(levelComplete);
}

void FinalGameOver::play(const sd::AudioClip& clip) {
    // An object with no audio source simply stays silent.
    if (sd::AudioSource* a = object().audio()) a->playOneShot(clip);
}
void FinalGameOver::playCrashSound() { play(CrashClip); }
void FinalGameOver::playCompleteSound() { play(levelCompleteClip); }
void FinalGameOver::playclickSound() { play(click); }

bool FinalGameOver::fromFreeRoam() {
    // The stored mode and the scene just left must agree before a run counts as free roam.
    return prefs().getInt(keys::modeSelect) == keys::modeSelectFreeMode && scenes().previousName() == scenes::FreeMode;
}

void FinalGameOver::Restart() {
    playclickSound();
    if (AdsManager::Instance) AdsManager::Instance->ShowAdmob_Vantor();
    show(loading);
    // The same drive again: free roam after a free-roam drive, else the same level.
    const char* again = fromFreeRoam() ? scenes::FreeMode : scenes::GamePlay;
    after(sd::Clock::Game, kWait, [this, again] { scenes().load(again); }, "Wait");
}

void FinalGameOver::mainMenu() {
    playclickSound();
    if (AdsManager::Instance) AdsManager::Instance->ShowFacebook_Applovin();
    show(loading);
    after(sd::Clock::Game, kWait, [this] { scenes().loadAsync(scenes::MainMenu); }, "Wait1");
}

void FinalGameOver::Next() {
    playclickSound();
    if (AdsManager::Instance) AdsManager::Instance->ShowAdmob_Vantor();
    const int level = prefs().getInt(keys::Level);
    // Level 9 is the last to pass, and stores 10. From 10 on, the method ends before the loading
    // panel appears or the pref changes.
    if (level > kLastLevel - 1) return;
    show(loading);
    // Written before the wait, so it is in place when GamePlay loads.
    prefs().setInt(keys::Level, level + 1);
    after(sd::Clock::Game, kWait, [this] { scenes().loadAsync(scenes::GamePlay); }, "Wait2");
}

void FinalGameOver::rateuslater() {
    playclickSound();
    // RateUs stays 0, so the dialog returns at the next level divisible by three.
    hide(dialog);
}

void FinalGameOver::rateusnow() {
    playclickSound();
    menulinks::open(*this, menulinks::Link::GameStorePage);
    // Set whatever came of opening the page; from then on completed() skips the dialog.
    prefs().setInt(keys::RateUs, 1);
    hide(dialog);
}

}  // namespace game
