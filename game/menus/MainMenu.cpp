/*
 * Drives the main menu panel through button handlers that switch panels, open store links or call
 * the game services. Play hands over to the garage by showing its objects and hiding the menu's
 * own. Two saved values tie the rating prompt together: onEnable counts entries and decides
 * whether to ask, and the two rate buttons set the flag that ends the asking. The exit dialog is
 * raised from update by the Back action and closed by its No button.
 */
#include "game/menus/MainMenu.h"

#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Actions.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/foundation/PrefKeys.h"
#include "game/menus/MenuLinks.h"
#include "game/menus/ShowHide.h"
#include "game/services/AchievementsLeaderboard.h"
#include "game/services/AdsManager.h"
#include "game/services/LeaderboardNames.h"

namespace game {

SD_REGISTER_BEHAVIOUR(MainMenu);

void MainMenu::describe(sd::Fields& f) {
    f.field("vcam", vcam);
    f.field("VehicleSelction", VehicleSelction);
    f.field("MainMenupanel", MainMenupanel);
    f.field("vehicleselectionscript", vehicleselectionscript);
    f.field("mainmenuscript", mainmenuscript);
    f.field("cars", cars);
    f.field("click", click);
    f.field("exitdialoge", exitdialoge);
    f.field("RateUsDialog", RateUsDialog);
}

// Each handler is registered under the string given here, which is separate from its C++ name, so
// renaming a method does not rename its entry.
void MainMenu::methods(sd::Methods<MainMenu>& m) {
    m.add("Play", &MainMenu::Play);
    m.add("ShowLeaderBoard", &MainMenu::ShowLeaderBoard);
    m.add("ShowAchievement", &MainMenu::ShowAchievement);
    m.add("RateUsButton", &MainMenu::RateUsButton);
    m.add("laterDialogButton", &MainMenu::laterDialogButton);
    m.add("RateUsLink", &MainMenu::RateUsLink);
    m.add("InHouseAd", &MainMenu::InHouseAd);
    m.add("MoreAppsButton", &MainMenu::MoreAppsButton);
    m.add("ExitDialogYesButton", &MainMenu::ExitDialogYesButton);
    m.add("ExitDialogNoButton", &MainMenu::ExitDialogNoButton);
    m.add("ShowRateDialog", &MainMenu::ShowRateDialog);
}

void MainMenu::wake() { platform().setSleepTimeout(sd::Platform::kSleepNever); }

void MainMenu::onEnable() {
    if (AdsManager::Instance) AdsManager::Instance->ShowBannerAdmob();
    // Lifts a pause still in force from before the menu came up, which would otherwise carry over
    // into it.
    audio().setPaused(false);
    // Every third entry into the menu asks for a rating, until the player has rated.
    const int visits = prefs().getInt(keys::ShowRateDialog, keys::ShowRateDialogDefault);
    const int rated = prefs().getInt(keys::AlreadyRated);
    if (rated == 1) hide(RateUsDialog);
    else if (rated == 0 && visits % 3 == 0) ShowRateDialog();
    // The count is stored after the test, so a stored 3 asks now and saves 4, and the next prompt
    // comes when 6 is read. The saturated add keeps a huge count from overflowing.
    prefs().setInt(keys::ShowRateDialog, sd::math::addSaturated(visits, 1));
}

// The action is tested as held, not as newly pressed, so the dialog is shown again on each frame
// the key stays down.
void MainMenu::update() {
    // The back key is the menus' Back action, so the player's binding for it works here too.
    if (input().actionHeld(sd::actions::kMenuBack)) show(exitdialoge);
}

void MainMenu::playClickSound() {
    if (sd::AudioSource* a = object().audio()) a->playOneShot(click);
}

void MainMenu::Play() {
    // The ad is asked for before the click here, unlike the other buttons.
    if (AdsManager::Instance) AdsManager::Instance->ShowAdmob_Vantor();
    playClickSound();
    show(VehicleSelction);
    show(vehicleselectionscript);
    show(cars);
    show(vcam);
    hide(mainmenuscript);
    hide(MainMenupanel);
}

void MainMenu::ShowLeaderBoard() {
    if (AchievementsLeaderboard::Instance) AchievementsLeaderboard::Instance->ShowLeaderboard(int(LeaderboardNames::Score));
}

void MainMenu::ShowAchievement() {
    if (AchievementsLeaderboard::Instance) AchievementsLeaderboard::Instance->ShowAchievement();
}

// The flag records the press itself, before the link opens, so it is set even when no address is
// configured. From then on onEnable hides the dialog instead of raising it.
void MainMenu::RateUsButton() {
    prefs().setInt(keys::AlreadyRated, 1);
    playClickSound();
    menulinks::open(*this, menulinks::Link::GameStorePage);
    hide(RateUsDialog);
}

// Leaves the rated flag alone, so the dialog comes back at a later entry whose count divides by
// three.
void MainMenu::laterDialogButton() {
    playClickSound();
    hide(RateUsDialog);
}

// Counts as rating just as RateUsButton does, but leaves the dialog's visibility as it is.
void MainMenu::RateUsLink() {
    prefs().setInt(keys::AlreadyRated, 1);
    playClickSound();
    menulinks::open(*this, menulinks::Link::GameStorePage);
}

void MainMenu::InHouseAd() {
    playClickSound();
    menulinks::open(*this, menulinks::Link::OtherGame1);
}

void MainMenu::MoreAppsButton() {
    playClickSound();
    menulinks::open(*this, menulinks::Link::DeveloperPage);
}

void MainMenu::ExitDialogYesButton() {
    playClickSound();
    platform().quit();
}

void MainMenu::ExitDialogNoButton() {
    playClickSound();
    hide(exitdialoge);
}

void MainMenu::ShowRateDialog() { show(RateUsDialog); }

}  // namespace game
