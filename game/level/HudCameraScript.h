#pragma once
// The level run controller of "GamePlay": places the chosen vehicle at the chosen level's spawn
// point, runs the info panel and the "2", "1", "GO!" countdown, counts the level timer down, keeps
// the run's score, pauses and resumes, and writes the run's outcome before the results scene.
// Its object follows the vehicle every frame.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "game/foundation/FocusLoss.h"
#include "game/level/LevelInfo.h"

namespace game {

class HudCameraScript : public sd::Behaviour {
    SD_BEHAVIOUR(HudCameraScript)
public:
    static sd::BehaviourRef<HudCameraScript> instance;

    sd::ObjectRef pauseMenu;
    sd::TransformRef target;
    sd::ObjectRef OutSideCamera;
    sd::ObjectRef CameraTarget;
    bool isPause = false;
    bool gameOver = false;
    int cameraPosition = 0;
    bool startPosition = false;
    bool endPosition = false;
    float mytime = 0;
    float timeBarValue = 0;
    float totalTime = 0;
    int earning = 0;
    sd::TextRef timeRemaning;
    sd::TextRef scoreshow;
    sd::AudioClip click;
    sd::ObjectRef Loading;
    std::vector<sd::ObjectRef> Spawnpoints;
    sd::ObjectRef loaderspawnobj;
    sd::ObjectRef Loader;
    std::vector<sd::ObjectRef> Cars;
    int levelpref = 0;
    bool istart = false;
    std::vector<LevelInfo> levels;
    sd::ObjectRef controls;
    sd::ObjectRef CurrentEndPoint;
    sd::ObjectRef levelfailedimage;
    sd::ObjectRef counter;
    sd::TextRef GoText;
    sd::ObjectRef timebg;
    sd::ObjectRef coinbg;
    sd::ObjectRef info;

    void describe(sd::Fields& f) override;
    void wake() override;
    void update() override;

    // Buttons.
    void OnclickInfo();
    void pauseFunction();
    void resumeFunction();
    void restart();
    void Menu();
    void ResetCar1();

    // For the vehicle's trigger handling and the checkpoint chain.
    void scoreadd();
    void LevelComplete();
    void LevelFailed();
    void TimeOver();
    // The vehicle reached the finish: from now on no time-out can end the run.
    void finishReached();
    bool hasFinished() const { return finishReached_; }

    int score() const { return gscore; }
    // The level record in play (null when the scene holds none).
    const LevelInfo* currentLevel() const;

    static void methods(sd::Methods<HudCameraScript>& m);

private:
    void LStart();
    void TimeCalcultion();
    void playClickSound();
    void setVehicleControl(bool on);
    void loadResults();
    void two();
    void three();
    void Go();
    void HideShow();

    bool isLevelSeven = false;
    int gscore = 0;
    int levelIndex_ = -1;
    bool finishReached_ = false;
    FocusLoss focus_;  // the window's focus lost pauses the run
};

}  // namespace game
