/*
 * Passes achievements and scores on to the GameServices component from one instance kept across
 * scenes. Waking starts the sign-in, whose result returns later through a callback. The submit and
 * show methods take a position in the lists set on the object, turn the entry there into its
 * configured name and hand that to the service; a position outside the list is logged as an error.
 * The running score lives in the save store, not in the object.
 */
#include "game/services/AchievementsLeaderboard.h"

#include <string>

#include "components/gameservices/GameServices.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Services.h"
#include "engine/prefs/Prefs.h"
#include "game/foundation/PrefKeys.h"
#include "game/services/EnumArrayField.h"

namespace game {

SD_REGISTER_BEHAVIOUR(AchievementsLeaderboard);

sd::BehaviourRef<AchievementsLeaderboard> AchievementsLeaderboard::Instance;

using sd::comp::GameServices;

void AchievementsLeaderboard::describe(sd::Fields& f) {
    f.slot("Instance", Instance);
    enumArrayField(f, "allAchievements", allAchievements, kAchievementNames);
    enumArrayField(f, "allLeaderboards", allLeaderboards, kLeaderboardNames);
}

void AchievementsLeaderboard::wake() {
    if (Instance) {
        objects().destroy(object());
    } else {
        Instance = this;
        objects().keepAcrossScenes(object());
    }
    // A duplicate signs in too before it goes: one more attempt, one more result line.
    sd::BehaviourRef<AchievementsLeaderboard> self(this);
    // The answer may come after this object is destroyed, as a duplicate is, so the callback holds
    // a reference it can test instead of `this`. When the object is gone it writes the same line
    // through the log it captured.
    services().get<GameServices>().signIn([self, &log = log()](bool success) {
        if (AchievementsLeaderboard* a = self.get()) a->LoginResult(success);
        else log.info(std::string("Login success: ") + (success ? "True" : "False"));
    });
}

// The ID is a position in allAchievements, not an enum value: with the list {Level5, Level1}, ID 0
// submits "Level5".
void AchievementsLeaderboard::SubmitAchievement(int achievementID) {
    if (achievementID < 0 || std::size_t(achievementID) >= allAchievements.size()) {
        log().error("AchievementsLeaderboard: no achievement slot " + std::to_string(achievementID));
        return;
    }
    services().get<GameServices>().submitAchievement(achievementName(allAchievements[std::size_t(achievementID)]));
}

void AchievementsLeaderboard::SubmitLeaderboard(int leaderboardID) {
    // The total rises whether or not the player is signed in, so the next submission carries it.
    prefs().setInt(keys::Score, sd::math::addSaturated(prefs().getInt(keys::Score), kScorePerLevel));
    // Checked after the total has been raised, so a call with a bad slot still adds its points and
    // only the submission is dropped.
    if (leaderboardID < 0 || std::size_t(leaderboardID) >= allLeaderboards.size()) {
        log().error("AchievementsLeaderboard: no leaderboard slot " + std::to_string(leaderboardID));
        return;
    }
    // Read back after the increase: a stored 300 is submitted as 450. The service is sent the
    // whole total, not the 150 just earned.
    const std::int64_t total = prefs().getInt(keys::Score);
    services().get<GameServices>().submitScore(total, leaderboardName(allLeaderboards[std::size_t(leaderboardID)]));
}

void AchievementsLeaderboard::ShowAchievement() { services().get<GameServices>().showAchievements(); }

// Takes a position in allLeaderboards, checked as in SubmitLeaderboard, but leaves the score
// alone.
void AchievementsLeaderboard::ShowLeaderboard(int leaderboardID) {
    if (leaderboardID < 0 || std::size_t(leaderboardID) >= allLeaderboards.size()) {
        log().error("AchievementsLeaderboard: no leaderboard slot " + std::to_string(leaderboardID));
        return;
    }
    services().get<GameServices>().showLeaderboard(leaderboardName(allLeaderboards[std::size_t(leaderboardID)]));
}

void AchievementsLeaderboard::LoginResult(bool success) {
    log().info(std::string("Login success: ") + (success ? "True" : "False"));
}

// A failure is logged twice, as an error and again in the result line, which is written for
// success too and also passed to the service's debug display.
void AchievementsLeaderboard::AchievementSUbmitted(bool success, GameServicesError error) {
    if (!success) log().error(std::string("Achivement failed to submit: ") + gameServicesErrorName(error));
    const std::string line = std::string("Submit achievement result: ") + (success ? "True" : "False") + " message:" +
                             gameServicesErrorName(error);
    log().info(line);
    services().get<GameServices>().showDebugLine(line);
}

}  // namespace game
