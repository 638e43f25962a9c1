#pragma once
// The names the game loads its scenes by. The splash is the first scene and is never loaded by name
// from game code.
namespace game::scenes {
inline constexpr const char* Splash = "Splash";
inline constexpr const char* MainMenu = "Main Menu";
inline constexpr const char* GamePlay = "GamePlay";
inline constexpr const char* FreeMode = "FreeMode";
inline constexpr const char* GameOverScene = "Game Over";
}  // namespace game::scenes
