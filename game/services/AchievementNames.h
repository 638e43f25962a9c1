#pragma once
// The game's achievements, by the names the game-services configuration knows them by.
#include <array>

namespace game {

enum class AchievementNames { Level1 = 0, Level5 = 1, AllCarsUnlocked = 2 };

inline constexpr std::array<const char*, 3> kAchievementNames = {"Level1", "Level5", "AllCarsUnlocked"};

inline const char* achievementName(AchievementNames a) {
    const auto i = static_cast<std::size_t>(a);
    return i < kAchievementNames.size() ? kAchievementNames[i] : "";
}

}  // namespace game
