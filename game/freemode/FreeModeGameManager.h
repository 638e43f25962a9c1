#pragma once
// The free-roam controller: the chosen vehicle at the spawn point of an open stunt area, no
// checkpoints and no timer. Drives the three camera views (far chase, near chase, dashboard), the
// vehicle reset, pause, the skip prompt, the control setting toggle, restart and menu.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "game/foundation/FocusLoss.h"
#include "game/vehicle/SmoothFollowCSharp.h"

namespace game {

class FreeModeGameManager : public sd::Behaviour {
    SD_BEHAVIOUR(FreeModeGameManager)
public:
    static sd::BehaviourRef<FreeModeGameManager> instance;

    // The camera views' chase distances and heights.
    static constexpr float kFarDistance = 8.18f, kFarHeight = 4.62f;
    static constexpr float kNearDistance = 5.2f, kNearHeight = 5.82f;
    static constexpr float kResetLift = 3;
    static constexpr float kRestartWait = 2;
    static constexpr int kFreeRoamEarning = 150;

    sd::ObjectRef pauseMenu;
    sd::ObjectRef Vehicle;
    sd::ObjectRef OutSideCamera;  // carries the chase camera
    sd::TransformRef target;      // the chosen vehicle, followed by this object
    sd::ToggleRef settingtoggle;
    sd::ToggleRef settingtoggle1;
    bool ispress = false;
    sd::ObjectRef cameradash;
    sd::ObjectRef maincamea;
    sd::ObjectRef greencam;
    sd::ObjectRef Dashboard;
    sd::ObjectRef blackcam;
    sd::ObjectRef CameraTarget;
    bool isPause = false;
    int cameraPosition = 0;  // the view the next switch applies: 1, 2 or 3
    sd::AudioClip click;
    bool isLevelSeven = false;
    sd::ObjectRef Loading;
    sd::ObjectRef Loader;  // the vehicle shown
    std::vector<sd::ObjectRef> BicycleList;     // vehicle-number order: entry 0 is vehicle 1
    std::vector<sd::TransformRef> vehicles;     // the same vehicles' transforms
    sd::TransformRef levelstart;
    sd::BehaviourRef<SmoothFollowCSharp> smoothFollowScript;

    void describe(sd::Fields& f) override;
    void wake() override;
    void start() override;
    void update() override;

    void switchCameraFunction();
    void ResetCar1();
    void PauseButton();
    void pauseFunction();
    void resumeFunction();
    void restart();
    void Menu();
    void skipLevelButtonClick();
    void skipLevelyesButton();
    void skipLevelNoButton();
    void SettingTootgle();
    void LevelComplete();
    void TimeOver();

    static void methods(sd::Methods<FreeModeGameManager>& m);

private:
    void playClickSound();

    FocusLoss focus_;  // the window's focus lost pauses the drive
};

}  // namespace game
