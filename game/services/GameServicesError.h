#pragma once
// The result of an achievement or score submission, as the game reports it.
#include <array>

namespace game {

enum class GameServicesError {
    NotLoggedIn = 0,
    Success = 1,
    AchievementSubmitFailed = 2,
    AchievementAlreadySubmitted = 3,
    ScoreSubmitFailed = 4,
};

inline constexpr std::array<const char*, 5> kGameServicesErrorNames = {
    "NotLoggedIn", "Success", "AchievementSubmitFailed", "AchievementAlreadySubmitted", "ScoreSubmitFailed"};

inline const char* gameServicesErrorName(GameServicesError e) {
    const auto i = static_cast<std::size_t>(e);
    return i < kGameServicesErrorNames.size() ? kGameServicesErrorNames[i] : "";
}

}  // namespace game
