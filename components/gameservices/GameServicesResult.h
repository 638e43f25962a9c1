#pragma once
// The game service's answer to a submission.
namespace sd::comp {

enum class GameServicesResult {
    NotLoggedIn = 0,
    Success = 1,
    AchievementSubmitFailed = 2,
    AchievementAlreadySubmitted = 3,
    ScoreSubmitFailed = 4,
};

}  // namespace sd::comp
