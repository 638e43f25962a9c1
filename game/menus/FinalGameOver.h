#pragma once
// The results screen: credits the run's coins, opens the next level after a completed one, reports
// to the game services, shows the outcome's panel and leads on to a retry, the menu or the next level,
// or to watching the run again ("REPLAY", beside the menu button, when the run was recorded).
#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class FinalGameOver : public sd::Behaviour {
    SD_BEHAVIOUR(FinalGameOver)
public:
    sd::ObjectRef crash;
    sd::ObjectRef timeUp;
    sd::ObjectRef levelComplete;
    sd::ObjectRef loading;
    sd::ObjectRef earningTxt;
    sd::ObjectRef timeTxt;
    sd::ObjectRef dialog;
    sd::AudioClip levelCompleteClip;
    sd::AudioClip CrashClip;
    sd::AudioClip click;
    sd::ObjectRef next;
    int totalEarning = 0;

    static constexpr int kLastLevel = 10;
    static constexpr float kWait = 2.0f;

    void describe(sd::Fields& f) override;
    void wake() override;
    void start() override;

    void Restart();
    void mainMenu();
    void Next();
    void rateuslater();
    void rateusnow();
    void WatchReplay();

    static void methods(sd::Methods<FinalGameOver>& m);

private:
    void playCrashSound();
    void playCompleteSound();
    void playclickSound();
    void play(const sd::AudioClip& clip);
    void completed();
    void addReplayButton();
    // The outcome was written by the free-roam controller, in a free-roam drive.
    bool fromFreeRoam();
};

}  // namespace game
