/*
 * Walks the player's vehicle through the level's checkpoints and ends the run on a crash. start()
 * reads the level number once; each "CheckPoint" entry then raises count, adds time on the level
 * controller and shows the next gate from that controller's level record. A "GameOver" entry saves
 * the outcome and loads the results scene.
 */
#include "game/level/LookAtCheckPoint.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Scenes.h"
#include "engine/prefs/Prefs.h"
#include "game/foundation/LevelNumbers.h"
#include "game/foundation/PrefKeys.h"
#include "game/foundation/SceneNames.h"
#include "game/level/HudCameraScript.h"

namespace game {

SD_REGISTER_BEHAVIOUR(LookAtCheckPoint);

sd::BehaviourRef<LookAtCheckPoint> LookAtCheckPoint::instance;

void LookAtCheckPoint::start() {
    time().setTimeScale(1);
    levelPrefs = prefs().getInt(keys::Level);
}

void LookAtCheckPoint::onTriggerEnter(sd::SceneObject& other) {
    if (other.compareTag("CheckPoint")) {
        other.setActive(false);
        log().info("is triggerd");
        count += 1;
        HudCameraScript* hud = HudCameraScript::instance.get();
        // Without a controller the entry is still counted, but no time is added and no gate shown.
        if (!hud) return;
        hud->mytime += 30;
        // An out-of-range "Level" plays level 1, as the level controller does (it logs it).
        const int i = indexFromNumber(levelPrefs, int(hud->levels.size()), "Level", nullptr);
        if (i >= 0) {
            const LevelInfo* level = &hud->levels[std::size_t(i)];
            const int n = int(level->checkPoints.size());
            // count doubles as the index of the next checkpoint: with three listed, entries 1 and
            // 2 show checkPoints[1] and [2], and entry 3 shows the finish.
            if (count == n) {
                if (sd::SceneObject* end = level->EndPoint.sceneObject()) end->setActive(true);
            } else if (count < n) {
                if (sd::SceneObject* next = level->checkPoints[std::size_t(count)].sceneObject()) next->setActive(true);
            }
        }
    }
    if (other.compareTag("GameOver")) {
        log().info("okie");
        // endRun() must come first: its false during a replay leaves the saved results untouched
        // and the scene in place.
        if (HudCameraScript* hud = HudCameraScript::instance.get(); hud && !hud->endRun(outcome::Crash, 0)) return;
        prefs().setInt(keys::Earning, 0);
        prefs().setInt(keys::Time, 0);
        prefs().setString(keys::GameOver, outcome::Crash);
        if (time().timeScale() == 0) time().setTimeScale(1);
        scenes().load(scenes::GameOverScene);
    }
}

}  // namespace game
