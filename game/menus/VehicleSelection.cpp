/*
 * Turns the garage's buttons into changes of activeObjectIdx and of the save store, which holds
 * the coin balance and who owns what. Each update reads both again and sets the balance text, the
 * arrows and the lock marks, so a handler need only write a value for the screen to follow. The
 * lock state found there decides what NextBtnFun does: a locked vehicle leads to the unlock or the
 * too-little-cash dialog, an unlocked one is stored as the choice and level selection opens.
 * UnlockYesFun makes the charge, and the next update then finds the vehicle owned.
 */
#include "game/menus/VehicleSelection.h"

#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Prefs.h"
#include "game/foundation/PrefKeys.h"
#include "game/menus/ShowHide.h"
#include "game/services/AdsManager.h"
#include "game/services/IAP.h"

namespace game {

SD_REGISTER_BEHAVIOUR(VehicleSelection);

sd::BehaviourRef<VehicleSelection> VehicleSelection::insatance;

void VehicleSelection::describe(sd::Fields& f) {
    f.field("click", click);
    f.field("SettingsClick", SettingsClick);
    f.field("totalEarningTxt", totalEarningTxt);
    f.field("vehiclepricetxt", vehiclepricetxt);
    f.field("lockedImage", lockedImage);
    f.field("activeObjectIdx", activeObjectIdx);
    f.field("rightButton", rightButton);
    f.field("leftButton", leftButton);
    f.field("vehicleList", vehicleList);
    f.field("vehicles", vehicles);
    f.field("vehicleprice", vehicleprice);
    f.field("Vehicle2Price", Vehicle2Price);
    f.field("Vehicle3Price", Vehicle3Price);
    f.field("Vehicle4Price", Vehicle4Price);
    f.field("Vehicle5Price", Vehicle5Price);
    f.field("Vehicle6Price", Vehicle6Price);
    f.field("unlockDialog", unlockDialog);
    f.field("insuficientCash", insuficientCash);
    f.field("vehcicleselectionPanel", vehcicleselectionPanel);
    f.field("vehicleSelectionScript", vehicleSelectionScript);
    f.field("mainMenuPanel", mainMenuPanel);
    f.field("mainMenuScript", mainMenuScript);
    f.field("levelSelectionPanel", levelSelectionPanel);
    f.field("LevelSelectionScript", LevelSelectionScript);
    f.field("buyBtn", buyBtn);
    f.field("rewardsucceded", rewardsucceded);
    f.field("cars", cars);
    f.field("vcam", vcam);
    f.field("unlockbtn", unlockbtn);
    f.field("purchasecomplete", purchasecomplete);
    f.slot("insatance", insatance);
}

void VehicleSelection::methods(sd::Methods<VehicleSelection>& m) {
    m.add("LeftFun", &VehicleSelection::LeftFun);
    m.add("RightFun", &VehicleSelection::RightFun);
    m.add("NextBtnFun", &VehicleSelection::NextBtnFun);
    m.add("BackButtonFun", &VehicleSelection::BackButtonFun);
    m.add("UnlockYesFun", &VehicleSelection::UnlockYesFun);
    m.add("UnlockNoBtn", &VehicleSelection::UnlockNoBtn);
    m.add("CashOKBtnFun", &VehicleSelection::CashOKBtnFun);
    m.add("freecoin", &VehicleSelection::freecoin);
    m.add("Givereward", &VehicleSelection::Givereward);
    m.add("rewardBtnFun", &VehicleSelection::rewardBtnFun);
    m.add("UnlockCars", &VehicleSelection::UnlockCars);
    m.add("purchasedone", &VehicleSelection::purchasedone);
}

void VehicleSelection::wake() {
    audio().setPaused(false);
    // Taken without looking for an earlier garage, so the last one to wake is the one found here.
    insatance = this;
    if (prefs().getInt(keys::Purchase) == 1) hide(unlockbtn);
    show(cars);
}

void VehicleSelection::onEnable() {
    if (activeObjectIdx >= 0 && std::size_t(activeObjectIdx) < vehicleList.size()) show(vehicleList[std::size_t(activeObjectIdx)]);
    showBalance();
    // Holds only until the next update, where setLocks works the lock out again from the save
    // store.
    isLocked = false;
    // Written at each enable, so the first vehicle's flag is set without a purchase.
    prefs().setInt(keys::Vehicle1, 1);
    prefs().setInt(keys::texture, activeObjectIdx);
    // A purchase completed while the garage was away shows now.
    if (prefs().getInt(keys::Purchase) == 1) hide(unlockbtn);
}

// Polling is what makes coins or purchases written elsewhere, such as a video's reward, show here
// without a call to the garage.
void VehicleSelection::update() {
    showBalance();
    setLeftRightButtons(activeObjectIdx, 0, lastIndex());
    setLocks();
}

void VehicleSelection::showBalance() {
    if (sd::Text* t = totalEarningTxt.get()) t->text = std::to_string(prefs().getInt(keys::TotalEarning));
}

// Hides the arrow that would lead past an end: with six vehicles, index 0 loses the left one, 5
// the right one, and 1 to 4 keep both.
void VehicleSelection::setLeftRightButtons(int number, int min, int max) {
    if (number != min && number != max) {
        show(leftButton);
        show(rightButton);
    } else if (number == min) {
        hide(leftButton);
        show(rightButton);
    } else {
        hide(rightButton);
        show(leftButton);
    }
}

// Starts from unlocked and locks only when the vehicle has an ownership key whose value is 0; a
// null key counts as unlocked. Keys go by vehicle number, which is the index plus one, so index 2
// asks for vehicle 3.
void VehicleSelection::setLocks() {
    hide(buyBtn);
    hide(lockedImage);
    isLocked = false;
    const char* owned = keys::vehicleOwnedKey(activeObjectIdx + 1);
    if (owned && prefs().getInt(owned) == 0) {
        show(buyBtn);
        show(lockedImage);
        isLocked = true;
    }
}

// The first vehicle has no price, so the array starts at vehicle 2: index 3 reads prices[2], which
// is Vehicle4Price. On false `price` is left as it was, which is why callers start it at 0.
bool VehicleSelection::priceOf(int index, int& price) const {
    const int prices[] = {Vehicle2Price, Vehicle3Price, Vehicle4Price, Vehicle5Price, Vehicle6Price};
    if (index < 1 || index > 5) return false;
    price = prices[index - 1];
    return true;
}

void VehicleSelection::showDialogs() {
    // A balance equal to the price is enough: the same test as the charge that follows.
    int price = 0;
    const char* owned = keys::vehicleOwnedKey(activeObjectIdx + 1);
    // priceOf comes first because it limits the index to 1..5 before the ownership key is read.
    // With a price of 500, a balance of 500 opens the unlock dialog and 499 the other one.
    if (priceOf(activeObjectIdx, price) && price <= prefs().getInt(keys::TotalEarning) && prefs().getInt(owned) == 0)
        show(unlockDialog);
    else
        show(insuficientCash);
}

// Tests the price and balance again, since the dialog's test was made at an earlier click. A
// balance of 1200 and a price of 1000 leave 200 and set the ownership flag; if either test fails,
// nothing is written.
void VehicleSelection::unlockFunction() {
    int price = 0;
    if (!priceOf(activeObjectIdx, price)) return;
    const int balance = prefs().getInt(keys::TotalEarning);
    if (balance < price) return;
    prefs().setInt(keys::TotalEarning, sd::math::subtractSaturated(balance, price));
    prefs().setInt(keys::vehicleOwnedKey(activeObjectIdx + 1), 1);
}

void VehicleSelection::playClickSound() {
    if (sd::AudioSource* a = object().audio()) a->playOneShot(click);
}

void VehicleSelection::SettingsClickSound() {
    if (sd::AudioSource* a = object().audio()) a->playOneShot(SettingsClick);
}

// The two lists run in parallel by index, and `vehicles` may be the shorter one. Its entries
// beyond the end of vehicleList are not touched.
void VehicleSelection::hideAll() {
    for (std::size_t i = 0; i < vehicleList.size(); ++i) {
        hide(vehicleList[i]);
        if (i < vehicles.size()) hide(vehicles[i]);
    }
}

// Expects hideAll to have run first, as it hides nothing itself. The price text comes from the
// vehicleprice list while the charge comes from priceOf's fields, so a price change has to be made
// in both. An index without a listed price shows an empty text.
void VehicleSelection::showAt(int index) {
    if (index < 0 || std::size_t(index) >= vehicleList.size()) return;
    show(vehicleList[std::size_t(index)]);
    if (std::size_t(index) < vehicles.size()) show(vehicles[std::size_t(index)]);
    if (sd::Text* t = vehiclepricetxt.get())
        t->text = std::size_t(index) < vehicleprice.size() ? std::to_string(vehicleprice[std::size_t(index)]) : "";
}

void VehicleSelection::LeftFun() {
    if (vehicleList.empty()) return;
    SettingsClickSound();
    // Wraps round: from index 0 of six vehicles it drops to -1 and becomes 5.
    if (--activeObjectIdx < 0) activeObjectIdx = lastIndex();
    hideAll();
    showAt(activeObjectIdx);
}

void VehicleSelection::RightFun() {
    if (vehicleList.empty()) return;
    log().info(std::to_string(activeObjectIdx));
    SettingsClickSound();
    // The same wrap the other way: 5 of six rises to 6 and becomes 0.
    if (++activeObjectIdx >= int(vehicleList.size())) activeObjectIdx = 0;
    hideAll();
    showAt(activeObjectIdx);
}

void VehicleSelection::NextBtnFun() {
    playClickSound();
    // The lock as the last update found it; a locked vehicle goes no further than a dialog, so it
    // is never stored as the choice here.
    if (isLocked) {
        showDialogs();
        return;
    }
    if (activeObjectIdx >= 0 && std::size_t(activeObjectIdx) < vehicleList.size()) hide(vehicleList[std::size_t(activeObjectIdx)]);
    // The two keys count differently: the third vehicle, index 2, is stored as Vehicle 3 and
    // texture 2.
    prefs().setInt(keys::Vehicle, activeObjectIdx + 1);
    prefs().setInt(keys::texture, activeObjectIdx);
    hide(vehicleSelectionScript);
    hide(cars);
    hide(vcam);
    show(LevelSelectionScript);
    hide(vehcicleselectionPanel);
    show(levelSelectionPanel);
}

// Leaves without storing a choice: the Vehicle key keeps what NextBtnFun last wrote.
void VehicleSelection::BackButtonFun() {
    playClickSound();
    hide(vehcicleselectionPanel);
    show(mainMenuScript);
    hide(vehicleSelectionScript);
    hide(cars);
    hide(vcam);
    hide(LevelSelectionScript);
    show(mainMenuPanel);
}

// The charge comes before showBalance so that the text shows the new total at once.
void VehicleSelection::UnlockYesFun() {
    playClickSound();
    unlockFunction();
    showBalance();
    hide(unlockDialog);
}

void VehicleSelection::UnlockNoBtn() {
    playClickSound();
    hide(unlockDialog);
}

void VehicleSelection::CashOKBtnFun() {
    playClickSound();
    hide(insuficientCash);
}

void VehicleSelection::freecoin() {
    playClickSound();
    show(rewardsucceded);
}

// Only asks for the video. The coins are added by AdsManager::CompleteMethod once the video is
// reported as completed, and with no AdsManager the dialog just closes.
void VehicleSelection::Givereward() {
    playClickSound();
    hide(rewardsucceded);
    if (AdsManager::Instance) AdsManager::Instance->ShowRewardedVideo();
}

void VehicleSelection::rewardBtnFun() {
    playClickSound();
    hide(rewardsucceded);
}

// Does nothing once the purchase flag is set, so the product is not asked for twice.
void VehicleSelection::UnlockCars() {
    if (prefs().getInt(keys::Purchase) != 0) return;
    if (IAP::Instance) IAP::Instance->BuyNonConsumableProduct(0);  // slot 0: the all-vehicles product
}

// Writes fixed values, so running it again for the same purchase changes nothing. It touches only
// the store it is given, and an open garage picks the new flags up in its next update.
void VehicleSelection::recordAllVehiclesPurchase(sd::Prefs& prefs) {
    for (int n = 2; n <= 5; ++n) prefs.setInt(keys::vehicleOwnedKey(n), 1);
    prefs.setInt(keys::Purchase, 1);
}

void VehicleSelection::purchasedone() {
    recordAllVehiclesPurchase(prefs());
    hide(unlockbtn);
    hide(purchasecomplete);
}

}  // namespace game
