#pragma once
// The main-menu panel: Play (to the garage), the game-service screens, the rate links and dialog,
// the store links and the exit dialog raised by the back key.
#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class MainMenu : public sd::Behaviour {
    SD_BEHAVIOUR(MainMenu)
public:
    sd::ObjectRef vcam;
    sd::ObjectRef VehicleSelction;
    sd::ObjectRef MainMenupanel;
    sd::ObjectRef vehicleselectionscript;
    sd::ObjectRef mainmenuscript;
    sd::ObjectRef cars;
    sd::AudioClip click;
    sd::ObjectRef exitdialoge;
    sd::ObjectRef RateUsDialog;

    void describe(sd::Fields& f) override;
    void wake() override;
    void onEnable() override;
    void update() override;

    void Play();
    void ShowLeaderBoard();
    void ShowAchievement();
    void RateUsButton();
    void laterDialogButton();
    void RateUsLink();
    void InHouseAd();
    void MoreAppsButton();
    void ExitDialogYesButton();
    void ExitDialogNoButton();
    void ShowRateDialog();

    static void methods(sd::Methods<MainMenu>& m);

private:
    void playClickSound();
};

}  // namespace game
