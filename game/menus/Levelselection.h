#pragma once
// The mode and level selection: the mode panel (level mode, free mode) and the two pages of level
// buttons, each open or covered by its lock and showing the level's best run, with the lock dialog
// and the start of a level.
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace game {

class Levelselection : public sd::Behaviour {
    SD_BEHAVIOUR(Levelselection)
public:
    sd::AudioClip click;
    sd::AudioClip lvlclick;
    std::vector<sd::ButtonRef> levelButton;
    sd::ObjectRef loading;
    int levelNum = 1;
    int unlockLevelNum = 0;
    sd::ObjectRef lockDialog;
    sd::ObjectRef levelSelectionPanel;
    sd::ObjectRef modeSelect;
    sd::ObjectRef VSSScript;
    sd::ObjectRef VSPanel;
    sd::ObjectRef vcam;
    sd::ObjectRef vcars;
    sd::ObjectRef levelSelectionScript;
    sd::ObjectRef PreviousLevels;
    sd::ObjectRef NextLevels;
    std::vector<sd::ObjectRef> buttons;

    static constexpr float kLevelStartWait = 2.0f;
    static constexpr float kFreeModeWait = 3.0f;

    void describe(sd::Fields& f) override;
    void wake() override;
    void onEnable() override;

    void nextButtonFunction();
    void selectlevel();
    void LoadLevel(const std::string& levelName);
    void levelSelect();
    void freemode();
    void Backtomode();
    void BackButton();
    void OkButtonClick();
    void no();
    void unlocklevelbutton();
    void Next();
    void Previous();
    void bannerModead();
    void banneradLevel();

    static void methods(sd::Methods<Levelselection>& m);

private:
    void playClickSound();
    void playlvlclickSound();
    void unlockLevels(int num);
    bool levelLocked() const { return unlockLevelNum < levelNum; }
    void showLockDialogIfLocked();
    // Under each level's button: its best time ("Time" left) and the vehicle it was set with.
    void showBestTimes();

    std::vector<sd::ObjectRef> bestTexts_;
};

}  // namespace game
