// Purchases as the game applies them: coin packs, the all-vehicles product (with and without the
// garage in the scene), no ads, failures, requests while the store is not ready, and the
// single-instance rule of the purchase object.
#include <gtest/gtest.h>

#include <algorithm>

#include "components/common/ToastStack.h"
#include "components/gameservices/GameServices.h"
#include "components/store/Store.h"
#include "game/foundation/PrefKeys.h"
#include "game/menus/VehicleSelection.h"
#include "game/services/IAP.h"

#include <map>
#include "menus_fixtures.h"

namespace {

using menus_test::MenuRun;
using sd::comp::Store;

// The service objects plus, optionally, a garage with its buy-all button.
std::string servicesScene(bool withGarage) {
    std::string objects = menus_test::kServiceObjects;
    if (withGarage)
        objects += R"(, {"id":"garage","name":"GarageScript","active":false,"behaviours":[{"class":"VehicleSelection",
                      "fields":{"unlockbtn":"#buyAll","purchasecomplete":"#bought"}}]},
                    {"id":"buyAll","name":"BuyAll"}, {"id":"bought","name":"Bought"})";
    return menus_test::scene("Menu", objects);
}

// Keys the game owns that a purchase may touch.
const char* const kGameKeys[] = {game::keys::Coins, game::keys::TotalEarning, game::keys::UnlockCars, game::keys::NoAds,
                                 game::keys::Purchase, game::keys::Vehicle2, game::keys::Vehicle3, game::keys::Vehicle4,
                                 game::keys::Vehicle5, game::keys::Vehicle6};

std::map<std::string, int> gameKeys(MenuRun& run) {
    std::map<std::string, int> m;
    for (const char* k : kGameKeys) m[k] = run.prefs().getInt(k);
    return m;
}

void buy(MenuRun& run, const char* product, bool approve) {
    bool requested = false;
    // The game asks for the product the way IAP does; the answer goes to IAP::ProductBought.
    sd::BehaviourRef<game::IAP> iap = game::IAP::Instance;
    ASSERT_TRUE(iap);
    run.engine.service<Store>().buyProduct(product, [iap, &requested](sd::comp::StoreStatus s, const std::string& m,
                                                                      const sd::comp::StoreProduct* p) {
        requested = true;
        if (iap) iap->ProductBought(s, m, p);
    });
    run.frames(1);
    EXPECT_FALSE(requested);  // waits for the player's answer
    ASSERT_TRUE(approve ? run.engine.service<Store>().approve() : run.engine.service<Store>().decline());
    run.frames(1);
    EXPECT_TRUE(requested);
}

TEST(Purchases, CompletedProductsTable) {
    struct Case {
        const char* name;
        const char* product;
        bool garageInScene;
        bool approve;
        std::map<std::string, int> changed;  // game keys that change, with their new values
        bool achievement;                    // "achievement AllCarsUnlocked"
        const char* toast;                   // what the player is told, and the sound of it
        const char* sound;
    } cases[] = {
        {"coin pack raises Coins only", "coins500", true, true, {{"Coins", 500}}, false, "+500 coins", "coins"},
        {"all vehicles through the garage", "unlockcars", true, true,
         {{"UnlockCars", 1}, {"Purchase", 1}, {"Vehicle2", 1}, {"Vehicle3", 1}, {"Vehicle4", 1}, {"Vehicle5", 1}}, true,
         "All cars unlocked", "coins"},
        {"all vehicles with no garage in the scene", "unlockcars", false, true,
         {{"UnlockCars", 1}, {"Purchase", 1}, {"Vehicle2", 1}, {"Vehicle3", 1}, {"Vehicle4", 1}, {"Vehicle5", 1}}, true,
         "All cars unlocked", "coins"},
        {"no ads", "noads", true, true, {{"NoAds", 1}}, false, "Purchase complete", "coins"},
        {"cancelled purchase changes nothing", "unlockcars", true, false, {}, false, "Purchase cancelled", "toast"},
        {"cancelled coin pack changes nothing", "coins500", false, false, {}, false, "Purchase cancelled", "toast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRun run;
        run.prefs().setInt(game::keys::TotalEarning, 70);
        run.prefs().setInt(game::keys::Coins, 0);
        run.load(servicesScene(c.garageInScene));
        run.frames(2);  // store ready, signed in
        ASSERT_TRUE(run.engine.service<Store>().ready());
        auto expected = gameKeys(run);
        for (const auto& [k, v] : c.changed) expected[k] = v;
        const std::string sound = std::string("sound sounds/") + c.sound + ".wav";
        const std::size_t heard = run.count(sound);
        buy(run, c.product, c.approve);
        EXPECT_EQ(gameKeys(run), expected);
        EXPECT_EQ(run.journaled("achievement AllCarsUnlocked"), c.achievement);
        EXPECT_EQ(run.journaled(std::string("purchase ") + c.product), c.approve);
        // (The test scene's reminder, due at once, shows as a toast of its own.)
        const std::vector<std::string> toasts = run.engine.service<sd::comp::ToastStack>().shown();
        EXPECT_EQ(std::count(toasts.begin(), toasts.end(), c.toast), 1) << testing::PrintToString(toasts);
        EXPECT_EQ(run.count(sound), heard + 1);
        if (c.garageInScene && std::string(c.product) == "unlockcars") {
            EXPECT_EQ(run.shown("BuyAll"), !c.approve);  // hidden even though the garage is not on screen
        }
    }
}

TEST(Purchases, ConsumableAddsUpAcrossPurchases) {
    MenuRun run;
    run.prefs().setInt(game::keys::Coins, 20);
    run.load(servicesScene(false));
    run.frames(2);
    buy(run, "coins500", true);
    buy(run, "coins2000", true);
    EXPECT_EQ(run.prefs().getInt(game::keys::Coins), 2520);
    EXPECT_EQ(run.prefs().getInt(game::keys::TotalEarning), 0);
}

TEST(Purchases, GarageShowsTheVehiclesBoughtWhileItWasAway) {
    MenuRun run;
    run.load(servicesScene(false));
    run.frames(2);
    buy(run, "unlockcars", true);
    // Later the garage opens: its buy-all button is gone and vehicle 3 is owned.
    run.load(menus_test::scene("Menu", R"(
      {"id":"garage","name":"GarageScript","behaviours":[{"class":"VehicleSelection","fields":{
         "unlockbtn":"#buyAll","lockedImage":"#lock","activeObjectIdx":2,"vehicleList":["#a","#b","#c"]}}]},
      {"id":"buyAll","name":"BuyAll"}, {"id":"lock","name":"Lock"}, {"id":"a","name":"A"}, {"id":"b","name":"B"}, {"id":"c","name":"C"})"));
    run.frames(1);
    EXPECT_FALSE(run.shown("BuyAll"));
    EXPECT_FALSE(run.shown("Lock"));
}

TEST(Purchases, BuyAllButtonWhileTheStoreIsNotReadyFailsWithinTheRequest) {
    MenuRun run;
    run.engine.service<Store>().setAvailable(false);
    run.load(servicesScene(true));
    run.frames(2);
    run.engine.service<Store>().setDebug(true);  // the failure's only trace is the debug line
    auto before = gameKeys(run);
    run.engine.findByName("GarageScript")->setActive(true);
    run.behaviour<game::VehicleSelection>().UnlockCars();
    EXPECT_TRUE(run.engine.log().contains("Buy product failed: "));  // before the request returned
    EXPECT_FALSE(run.engine.findByName(Store::kOverlayName));
    run.frames(3);
    EXPECT_EQ(gameKeys(run), before);
    EXPECT_EQ(run.engine.findByName(Store::kDebugTextName)->text()->text.rfind("Buy product failed: ", 0), 0u);
}

TEST(Purchases, BuyAllButtonStartsThePurchaseOnlyWhileNotYetBought) {
    MenuRun run;
    run.load(servicesScene(true));
    run.frames(2);
    run.engine.findByName("GarageScript")->setActive(true);
    auto& garage = run.behaviour<game::VehicleSelection>();
    garage.UnlockCars();
    EXPECT_TRUE(run.engine.service<Store>().confirmationPending());
    ASSERT_TRUE(sd::pressButton(run.engine, *run.engine.findByName("StoreBuyButton")));
    run.frames(1);
    EXPECT_EQ(run.prefs().getInt(game::keys::Purchase), 1);
    garage.UnlockCars();
    EXPECT_FALSE(run.engine.service<Store>().confirmationPending());
}

TEST(Purchases, ReenteringTheMenuKeepsOneOfEachServiceAndStartsTheStoreOnce) {
    MenuRun run;
    run.engine.service<Store>().setDebug(true);
    run.load(servicesScene(false));
    run.frames(2);
    sd::SceneObject* first = game::IAP::Instance->object().ref().get();
    ASSERT_TRUE(first);
    for (int visit = 0; visit < 2; ++visit) {
        run.load(servicesScene(false));
        run.frames(2);
    }
    EXPECT_EQ(game::IAP::Instance->object().ref().get(), first);
    for (const char* cls : {"IAP", "AchievementsLeaderboard", "AdsManager"})
        EXPECT_EQ(run.engine.findBehaviours(cls, false).size(), 1u) << cls;
    EXPECT_EQ(run.engine.log().count("Init status: Success message store ready"), 1u);
    // Every instance, the duplicates too, signed in once.
    EXPECT_EQ(run.engine.log().count("Login success: True"), 3u);
}

}  // namespace
