/*
 * Declares the behaviour that scenes and other code reach through the static Instance. Callers
 * pass plain integers, which index the two lists filled from scene data, so the order of those
 * lists decides what each number means.
 */
#pragma once
// The run-long link to the game service: signs in when it wakes, submits the achievements and the
// cumulative score, and opens the service's screens.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"
#include "game/services/AchievementNames.h"
#include "game/services/GameServicesError.h"
#include "game/services/LeaderboardNames.h"

namespace game {

class AchievementsLeaderboard : public sd::Behaviour {
    SD_BEHAVIOUR(AchievementsLeaderboard)
public:
    static sd::BehaviourRef<AchievementsLeaderboard> Instance;
    std::vector<AchievementNames> allAchievements;
    std::vector<LeaderboardNames> allLeaderboards;

    // Points added to the stored total by each SubmitLeaderboard call, whichever leaderboard is
    // named.
    static constexpr int kScorePerLevel = 150;

    void describe(sd::Fields& f) override;
    void wake() override;

    void SubmitAchievement(int achievementID);
    void SubmitLeaderboard(int leaderboardID);
    void ShowAchievement();
    void ShowLeaderboard(int leaderboardID);
    void LoginResult(bool success);
    void AchievementSUbmitted(bool success, GameServicesError error);

    // The names here are the ones that can be called by text, so renaming one breaks data that
    // uses it. AchievementSUbmitted is left out of this table.
    static void methods(sd::Methods<AchievementsLeaderboard>& m) {
        m.add("SubmitAchievement", &AchievementsLeaderboard::SubmitAchievement);
        m.add("SubmitLeaderboard", &AchievementsLeaderboard::SubmitLeaderboard);
        m.add("ShowAchievement", &AchievementsLeaderboard::ShowAchievement);
        m.add("ShowLeaderboard", &AchievementsLeaderboard::ShowLeaderboard);
        m.add("LoginResult", &AchievementsLeaderboard::LoginResult);
    }
};

}  // namespace game
