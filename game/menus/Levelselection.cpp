/*
 * Leads the player from the choice of mode to a level or to free roam. The choices travel to the
 * next scene through the prefs: modeSelect for the mode, Level for the number. onEnable() clears
 * the mode, reads how many levels are open and refreshes locks and best times. selectlevel() and
 * LoadLevel() both store a number and end in nextButtonFunction(), which either refuses a locked
 * level or loads GamePlay after a wait.
 */
#include "game/menus/Levelselection.h"

#include <charconv>

#include "components/replay/ReplayStore.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Scenes.h"
#include "engine/ui/Ui.h"
#include "engine/prefs/Prefs.h"
#include "game/foundation/PrefKeys.h"
#include "game/foundation/SceneNames.h"
#include "game/menus/MenuLinks.h"
#include "game/menus/ShowHide.h"
#include "game/services/AdsManager.h"

namespace game {

SD_REGISTER_BEHAVIOUR(Levelselection);

void Levelselection::describe(sd::Fields& f) {
    f.field("click", click);
    f.field("lvlclick", lvlclick);
    f.field("levelButton", levelButton);
    f.field("loading", loading);
    f.field("levelNum", levelNum);
    f.field("unlockLevelNum", unlockLevelNum);
    f.field("lockDialog", lockDialog);
    f.field("levelSelectionPanel", levelSelectionPanel);
    f.field("modeSelect", modeSelect);
    f.field("VSSScript", VSSScript);
    f.field("VSPanel", VSPanel);
    f.field("vcam", vcam);
    f.field("vcars", vcars);
    f.field("levelSelectionScript", levelSelectionScript);
    f.field("PreviousLevels", PreviousLevels);
    f.field("NextLevels", NextLevels);
    f.field("buttons", buttons);
}

void Levelselection::methods(sd::Methods<Levelselection>& m) {
    m.add("nextButtonFunction", &Levelselection::nextButtonFunction);
    m.add("selectlevel", &Levelselection::selectlevel);
    m.add("LoadLevel", &Levelselection::LoadLevel);
    m.add("levelSelect", &Levelselection::levelSelect);
    m.add("freemode", &Levelselection::freemode);
    m.add("Backtomode", &Levelselection::Backtomode);
    m.add("BackButton", &Levelselection::BackButton);
    m.add("OkButtonClick", &Levelselection::OkButtonClick);
    m.add("no", &Levelselection::no);
    m.add("unlocklevelbutton", &Levelselection::unlocklevelbutton);
    m.add("Next", &Levelselection::Next);
    m.add("Previous", &Levelselection::Previous);
    m.add("bannerModead", &Levelselection::bannerModead);
    m.add("banneradLevel", &Levelselection::banneradLevel);
}

void Levelselection::wake() {
    // The mode choice comes first; the level panel stays hidden until levelSelect() shows it.
    hide(levelSelectionPanel);
    show(modeSelect);
}

void Levelselection::onEnable() {
    // Forgets the mode of an earlier visit; levelSelect() or freemode() sets it anew.
    prefs().setInt(keys::modeSelect, 0);
    // Zero counts as a first run, since at least level 1 is open afterwards.
    if (prefs().getInt(keys::UnlockedLevel) == 0) {
        prefs().setInt(keys::UnlockedLevel, 1);
        prefs().setString(keys::FirstRunMarker, keys::FirstRunMarkerValue);
    }
    // Read after the default above, so a first run opens level 1 instead of none.
    unlockLevelNum = prefs().getInt(keys::UnlockedLevel);
    levelNum = 1;
    unlockLevels(unlockLevelNum);
    showBestTimes();
}

void Levelselection::showBestTimes() {
    auto& store = services().get<sd::replay::ReplayStore>();
    // Runs parallel to levelButton and keeps the labels already made, so enabling the menu again
    // reuses them instead of stacking new ones.
    bestTexts_.resize(levelButton.size());
    for (std::size_t i = 0; i < levelButton.size(); ++i) {
        sd::SceneObject* button = levelButton[i].sceneObject();
        if (!button) continue;
        // Levels count from 1 and buttons from 0: the button at index 0 asks for level 1.
        const std::optional<sd::replay::Replay> best = store.bestOfLevel(int(i) + 1);
        sd::SceneObject* label = bestTexts_[i].get();
        if (!best) {
            // Hidden rather than removed, ready for when the level has a best run again.
            if (label) label->setActive(false);
            continue;
        }
        if (!label) {
            // Below the button, after its lock (the lock stays its first child).
            label = &objects().createObject("Level " + std::to_string(i + 1) + " Best", button);
            sd::UiRect& r = label->addUiRect();
            r.anchor = sd::Vec2(0.5f, 0);
            r.pivot = sd::Vec2(0.5f, 1);
            r.offset = sd::Vec2(0, -2);
            r.size = sd::Vec2(120, 34);
            label->addText().fontSize = 14;
            bestTexts_[i] = label;
        }
        // With 42 seconds left in vehicle 3 this reads "Best: 42 Sec left" over "car 3". The text
        // is sure to exist, as each label gets one when it is made.
        label->text()->text = "Best: " + std::to_string(best->timeLeft) + " Sec left\ncar " + std::to_string(best->vehicle);
        label->setActive(true);
    }
}

void Levelselection::unlockLevels(int num) {
    // Only hides the locks of the open levels; the others keep the lock the scene gives them.
    for (int i = 0; i < num && std::size_t(i) < levelButton.size(); ++i) {
        sd::SceneObject* button = levelButton[std::size_t(i)].sceneObject();
        if (!button) continue;
        // The lock is found by position alone, so it must remain the button's first child.
        if (sd::SceneObject* lock = button->child(0)) lock->setActive(false);
    }
}

void Levelselection::playClickSound() {
    if (sd::AudioSource* a = object().audio()) a->playOneShot(click);
}

void Levelselection::playlvlclickSound() {
    if (sd::AudioSource* a = object().audio()) a->playOneShot(lvlclick);
}

void Levelselection::showLockDialogIfLocked() {
    if (levelLocked()) show(lockDialog);
    else hide(lockDialog);
}

void Levelselection::nextButtonFunction() {
    playlvlclickSound();
    // This is the test that stops a locked level. Its callers show the dialog but carry on into
    // this method, and it is also bound as a handler of its own.
    if (levelLocked()) {
        show(lockDialog);
        return;
    }
    if (AdsManager::Instance) AdsManager::Instance->ShowAdmob_Vantor();
    show(loading);
    after(sd::Clock::Game, kLevelStartWait, [this] { scenes().loadAsync(scenes::GamePlay); }, "Wait");
}

void Levelselection::selectlevel() {
    // The chosen number is stored before the lock test, a locked one too.
    prefs().setInt(keys::Level, levelNum);
    if (levelLocked()) log().info(std::to_string(levelNum));
    showLockDialogIfLocked();
    nextButtonFunction();
}

void Levelselection::LoadLevel(const std::string& levelName) {
    playlvlclickSound();
    int parsed = 0;
    const char* first = levelName.data();
    const char* last = first + levelName.size();
    auto [end, ec] = std::from_chars(first, last, parsed);
    // The whole string must be a number that fits an int. "7" passes; "7a" fails because parsing
    // stops at the letter, and "99999999999" because it is out of range.
    if (levelName.empty() || ec != std::errc() || end != last) {
        log().warn("LoadLevel: '" + levelName + "' is not a level number");
        return;
    }
    // Assigned only after the checks, so a bad name leaves both levelNum and the stored level as
    // they were.
    levelNum = parsed;
    log().info(std::to_string(levelNum));
    prefs().setInt(keys::Level, levelNum);
    showLockDialogIfLocked();
    nextButtonFunction();
}

void Levelselection::levelSelect() {
    playClickSound();
    // The mode is stored as soon as it is picked, before any level is chosen.
    prefs().setInt(keys::modeSelect, keys::modeSelectLevels);
    show(levelSelectionPanel);
    hide(modeSelect);
}

void Levelselection::freemode() {
    playClickSound();
    if (AdsManager::Instance) AdsManager::Instance->ShowFacebook_Applovin();
    prefs().setInt(keys::modeSelect, keys::modeSelectFreeMode);
    show(loading);
    // The panels are hidden only when the wait ends, just before the load; until then they stay
    // active along with the loading panel.
    after(sd::Clock::Game, kFreeModeWait, [this] {
        hide(levelSelectionPanel);
        hide(modeSelect);
        scenes().loadAsync(scenes::FreeMode);  // the free-roam scene: "GamePlay" here started a level instead
    }, "free");
}

void Levelselection::Backtomode() {
    playClickSound();
    show(modeSelect);
    hide(levelSelectionPanel);
}

void Levelselection::BackButton() {
    playClickSound();
    hide(levelSelectionScript);
    // Hides both panels, so it works from whichever of the two is open.
    hide(levelSelectionPanel);
    hide(modeSelect);
    show(VSPanel);
    show(VSSScript);
    show(vcam);
    show(vcars);
}

void Levelselection::OkButtonClick() {
    playClickSound();
    hide(lockDialog);
}

void Levelselection::no() {
    playClickSound();
    // Unlike OkButtonClick(), this also makes sure the level panel is showing.
    show(levelSelectionPanel);
    hide(lockDialog);
}

void Levelselection::unlocklevelbutton() {
    playClickSound();
    // Raises the stored count first, then reads it back so the field and the locks follow the
    // prefs: going from 4 to 5 hides the fifth button's lock. No level is started and the lock
    // dialog is left alone.
    prefs().setInt(keys::UnlockedLevel, sd::math::addSaturated(prefs().getInt(keys::UnlockedLevel), 1));
    prefs().setInt(keys::unlockleveladd, 1);
    unlockLevelNum = prefs().getInt(keys::UnlockedLevel);
    unlockLevels(unlockLevelNum);
}

void Levelselection::Next() {
    show(NextLevels);
    hide(PreviousLevels);
    // The first button gives way to the second, and Previous() swaps them back. The size checks
    // let a scene list fewer than two.
    if (buttons.size() > 0) hide(buttons[0]);
    if (buttons.size() > 1) show(buttons[1]);
}

void Levelselection::Previous() {
    show(PreviousLevels);
    hide(NextLevels);
    if (buttons.size() > 1) hide(buttons[1]);
    if (buttons.size() > 0) show(buttons[0]);
}

// Like banneradLevel(), this only opens a link: the panels, the mode and the chosen level stay as
// they are.
void Levelselection::bannerModead() {
    playClickSound();
    menulinks::open(*this, menulinks::Link::OtherGame2);
}

void Levelselection::banneradLevel() {
    playClickSound();
    menulinks::open(*this, menulinks::Link::OtherGame3);
}

}  // namespace game
