#pragma once
// Every key the game keeps in the save store, and the values of the run's outcome. Scenes hand data
// to each other only through these keys; no other file spells a key literal.
#include "components/ads/AdsKeys.h"

namespace game::keys {

inline constexpr const char* TotalEarning = "TotalEarning";    // int: the coin balance
inline constexpr const char* Earning = "Earning";              // int: coins earned by the last run
inline constexpr const char* Time = "Time";                    // int: whole seconds left at completion
inline constexpr const char* GameOver = "GameOver";            // string: outcome of the last run
inline constexpr const char* Level = "Level";                  // int: level chosen / played, 1..10
inline constexpr const char* UnlockedLevel = "UnlockedLevel";  // int: count of open levels (may exceed 10)
inline constexpr const char* Vehicle = "Vehicle";              // int: vehicle chosen, 1..6
inline constexpr const char* Vehicle1 = "Vehicle1";            // int flags: vehicle owned
inline constexpr const char* Vehicle2 = "Vehicle2";
inline constexpr const char* Vehicle3 = "Vehicle3";
inline constexpr const char* Vehicle4 = "Vehicle4";
inline constexpr const char* Vehicle5 = "Vehicle5";
inline constexpr const char* Vehicle6 = "Vehicle6";
inline constexpr const char* Purchase = "Purchase";            // int: 1 once all vehicles were bought
inline constexpr const char* Score = "Score";                  // int: cumulative leaderboard score
inline constexpr const char* RemaningTime = "RemaningTime";    // float: persistent countdown seconds
inline constexpr const char* ShowRateDialog = "ShowRateDialog";  // int, read with default 1
inline constexpr const char* AlreadyRated = "AlreadyRated";    // int flag (main menu)
inline constexpr const char* RateUs = "RateUs";                // int flag (results screen)
inline constexpr const char* Rateus = "Rateus";                // int, written-only: 1 when the results rate dialog shows
inline constexpr const char* Coins = "Coins";                  // int, written-only: consumable purchases
inline constexpr const char* NoAds = "NoAds";                  // int, written-only
inline constexpr const char* UnlockCars = "UnlockCars";        // int, written-only
inline constexpr const char* Control = "Control";              // int, written-only: free roam setting toggle
inline constexpr const char* NextTarget = "NextTarget";        // int, written-only
inline constexpr const char* unlockleveladd = "unlockleveladd";  // int, written-only
inline constexpr const char* modeSelect = "modeSelect";        // int, written-only: 0, 1 level mode, 2 free mode
inline constexpr const char* texture = "texture";              // int, written-only: 0-based vehicle index
inline constexpr const char* FirstRunMarker = "1";             // string, written-only: "1 0" on the first run
inline constexpr const char* FirstRunMarkerValue = "1 0";

// The ad component's own remove-ads flag (read by its allows-ads test; the game never writes it).
inline constexpr const char* RemoveAds = sd::ads::kRemoveAdsKey;

inline constexpr int ShowRateDialogDefault = 1;

// "modeSelect": the mode chosen in the mode selection (0 while it is on screen).
inline constexpr int modeSelectLevels = 1;
inline constexpr int modeSelectFreeMode = 2;

// The per-vehicle ownership key for a 1-based vehicle number (1..6); null outside that range.
inline const char* vehicleOwnedKey(int vehicleNumber) {
    static constexpr const char* keys[] = {Vehicle1, Vehicle2, Vehicle3, Vehicle4, Vehicle5, Vehicle6};
    return vehicleNumber >= 1 && vehicleNumber <= 6 ? keys[vehicleNumber - 1] : nullptr;
}

}  // namespace game::keys

namespace game::outcome {
inline constexpr const char* LevelComplete = "LevelComplete";
inline constexpr const char* Crash = "Crash";
inline constexpr const char* TimeUp = "TimeUp";
inline constexpr const char* LevelSkipped = "LevelSkipped";
}  // namespace game::outcome
