#pragma once
// The game's leaderboards, by the names the game-services configuration knows them by.
#include <array>

namespace game {

enum class LeaderboardNames { Score = 0 };

inline constexpr std::array<const char*, 1> kLeaderboardNames = {"Score"};

inline const char* leaderboardName(LeaderboardNames l) {
    const auto i = static_cast<std::size_t>(l);
    return i < kLeaderboardNames.size() ? kLeaderboardNames[i] : "";
}

}  // namespace game
