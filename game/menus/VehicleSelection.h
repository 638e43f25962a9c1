#pragma once
// The garage: browse the six vehicles one at a time, buy locked ones with coins, buy them all at
// once through the store, watch a video for free coins, and confirm one for play.
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace sd { class Prefs; }

namespace game {

class VehicleSelection : public sd::Behaviour {
    SD_BEHAVIOUR(VehicleSelection)
public:
    sd::AudioClip click;
    sd::AudioClip SettingsClick;
    sd::TextRef totalEarningTxt;
    sd::TextRef vehiclepricetxt;
    sd::ObjectRef lockedImage;
    int activeObjectIdx = 0;
    sd::ObjectRef rightButton;
    sd::ObjectRef leftButton;
    std::vector<sd::ObjectRef> vehicleList;
    std::vector<sd::ObjectRef> vehicles;
    std::vector<int> vehicleprice;
    int Vehicle2Price = 0;
    int Vehicle3Price = 0;
    int Vehicle4Price = 0;
    int Vehicle5Price = 0;
    int Vehicle6Price = 0;
    sd::ObjectRef unlockDialog;
    sd::ObjectRef insuficientCash;
    sd::ObjectRef vehcicleselectionPanel;
    sd::ObjectRef vehicleSelectionScript;
    sd::ObjectRef mainMenuPanel;
    sd::ObjectRef mainMenuScript;
    sd::ObjectRef levelSelectionPanel;
    sd::ObjectRef LevelSelectionScript;
    sd::ObjectRef buyBtn;
    sd::ObjectRef rewardsucceded;
    sd::ObjectRef cars;
    sd::ObjectRef vcam;
    sd::ObjectRef unlockbtn;
    sd::ObjectRef purchasecomplete;
    static sd::BehaviourRef<VehicleSelection> insatance;

    void describe(sd::Fields& f) override;
    void wake() override;
    void onEnable() override;
    void update() override;

    void LeftFun();
    void RightFun();
    void NextBtnFun();
    void BackButtonFun();
    void UnlockYesFun();
    void UnlockNoBtn();
    void CashOKBtnFun();
    void freecoin();
    void Givereward();
    void rewardBtnFun();
    void UnlockCars();
    // Called by the purchase handling when the all-vehicles product is bought.
    void purchasedone();

    // What the all-vehicles purchase owns: vehicles 2 to 5 (the sixth stays for sale) and the
    // purchase flag. Written by purchasedone, and by the purchase handling itself when no garage is
    // in the scene, so that a paid purchase is never lost.
    static void recordAllVehiclesPurchase(sd::Prefs& prefs);

    bool isLockedNow() const { return isLocked; }
    static void methods(sd::Methods<VehicleSelection>& m);

private:
    bool isLocked = false;

    void setLocks();
    void showDialogs();
    void unlockFunction();
    void setLeftRightButtons(int number, int min, int max);
    void playClickSound();
    void SettingsClickSound();
    void hideAll();
    void showAt(int index);
    void showBalance();
    int lastIndex() const { return int(vehicleList.size()) - 1; }
    // The charged price of index 1..5; 0 (and false) for any other index.
    bool priceOf(int index, int& price) const;
};

}  // namespace game
