#pragma once
// The level run controller of "GamePlay": places the chosen vehicle at the chosen level's spawn
// point, runs the info panel and the "2", "1", "GO!" countdown, counts the level timer down, keeps
// the run's score, pauses and resumes, and writes the run's outcome before the results scene.
// Its object follows the vehicle every frame.
#include <string>
#include <vector>

#include "components/replay/ReplayRecorder.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "game/foundation/FocusLoss.h"
#include "game/level/GhostCar.h"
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
    void onDestroy() override;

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
    // A checkpoint was passed (the run's recording keeps the moment).
    void checkpointPassed();
    // The run ends with this outcome and "Time" (whole seconds left). False while a replay plays:
    // then nothing of the outcome is saved and no results screen follows.
    bool endRun(const char* outcome, int timeLeft);
    // This run plays a recording again.
    bool replaying() const { return replaying_; }
    const sd::replay::ReplayRecorder& recorder() const { return recorder_; }
    // The ghost of the level's best run (none while a replay plays, or with ghosts turned off).
    const GhostCar& ghost() const { return ghost_; }
    // The split against the ghost at the last checkpoint ("+1.2 s", "-0.8 s"; empty before one).
    const std::string& ghostSplit() const { return ghostSplit_; }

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
    void startGhost();

    sd::replay::ReplayRecorder recorder_;  // every run is recorded (see components/replay)
    GhostCar ghost_;
    double runTime_ = 0;  // game seconds since the level began
    bool replaying_ = false;
    bool runEnded_ = false;
    std::string ghostSplit_;
    FocusLoss focus_;  // the window's focus lost pauses the run
};

}  // namespace game
