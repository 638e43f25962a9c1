// Every sum the game writes back to the save store, at the edges of the 32-bit range: the coin
// credit of the results screen, the level unlock, the leaderboard score, the rewarded video, a coin
// pack, the unlock button and the menu-entry count hold at the limit instead of wrapping round (the
// asan build stops at any signed overflow). Through the real scenes and their real handlers.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "components/ads/AdMediation.h"
#include "components/store/StoreProduct.h"
#include "engine/core/Engine.h"
#include "game/foundation/PrefKeys.h"
#include "game/menus/Levelselection.h"
#include "game/services/AdsManager.h"
#include "game/services/IAP.h"

namespace {

constexpr float kFrame = 1.0f / 60;

void frames(sd::Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.frame(kFrame);
}

void openResults(sd::Engine& e, const char* outcome) {
    e.prefs().setString(game::keys::GameOver, outcome);
    e.scenes().load("Game Over");
    frames(e, 2);
}

TEST(StoreSums, HoldAtTheLimitsOfTheRange) {
    struct Row {
        const char* what;
        std::vector<std::pair<const char*, int>> stored;
        std::function<void(sd::Engine&)> act;
        const char* key;
        int after;
    };
    const std::vector<Row> rows = {
        {"results credit near the top", {{game::keys::TotalEarning, INT_MAX - 100}, {game::keys::Earning, 150}},
         [](sd::Engine& e) { openResults(e, "Crash"); }, game::keys::TotalEarning, INT_MAX},
        {"results credit near the bottom", {{game::keys::TotalEarning, INT_MIN + 100}, {game::keys::Earning, -150}},
         [](sd::Engine& e) { openResults(e, "TimeUp"); }, game::keys::TotalEarning, INT_MIN},
        {"results credit just inside", {{game::keys::TotalEarning, INT_MAX - 150}, {game::keys::Earning, 150}},
         [](sd::Engine& e) { openResults(e, "Crash"); }, game::keys::TotalEarning, INT_MAX},
        {"unlock after the highest level", {{game::keys::Level, INT_MAX}, {game::keys::UnlockedLevel, INT_MAX}},
         [](sd::Engine& e) { openResults(e, "LevelComplete"); }, game::keys::UnlockedLevel, INT_MAX},
        {"leaderboard score", {{game::keys::Level, 2}, {game::keys::Score, INT_MAX - 1}},
         [](sd::Engine& e) { openResults(e, "LevelComplete"); }, game::keys::Score, INT_MAX},
        {"rewarded video", {{game::keys::TotalEarning, INT_MAX - 1}},
         [](sd::Engine& e) {
             game::AdsManager::Instance->ShowRewardedVideo();
             e.service<sd::ads::AdMediation>().watchToEnd();
             frames(e, 2);
         },
         game::keys::TotalEarning, INT_MAX},
        {"coin pack", {{game::keys::Coins, INT_MAX - 5}},
         [](sd::Engine&) {
             sd::comp::StoreProduct pack;
             pack.productName = "coins";
             pack.value = 5000;
             game::IAP::Instance->ProductBought(sd::comp::StoreStatus::Success, "", &pack);
         },
         game::keys::Coins, INT_MAX},
        {"unlock button", {{game::keys::UnlockedLevel, INT_MAX}},
         [](sd::Engine& e) { e.findBehaviour<game::Levelselection>(false)->unlocklevelbutton(); },
         game::keys::UnlockedLevel, INT_MAX},
        {"menu entries", {{game::keys::ShowRateDialog, INT_MAX}, {game::keys::AlreadyRated, 1}},
         [](sd::Engine& e) {
             e.scenes().load("Main Menu");
             frames(e, 2);
         },
         game::keys::ShowRateDialog, INT_MAX},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        sd::Engine e;
        ASSERT_TRUE(e.start("Main Menu"));
        frames(e, 2);
        for (const auto& [key, value] : row.stored) e.prefs().setInt(key, value);
        row.act(e);
        EXPECT_EQ(e.prefs().getInt(row.key), row.after);
    }
}

}  // namespace
