// The garage: ownership, buying with coins (a balance equal to the price is enough), the
// all-vehicles purchase, browsing with wrap-around, and the hand-over to the level selection.
#include <gtest/gtest.h>

#include "game/foundation/PrefKeys.h"
#include "game/menus/VehicleSelection.h"
#include "menus_fixtures.h"

namespace {

using menus_test::MenuRun;

// Six vehicles; prices 1000, 2000, 3000, 4000, 5000 for vehicles 2 to 6 (shown as 1000 ... too).
std::string garageScene() {
    // A value such as "#buy" refers to another object by its id, while the tests look objects up
    // by name. Prices appear twice: the list is indexed from zero and the separate fields are
    // numbered from two, so index 1 and Vehicle2Price both hold 1000. The two sets must be changed
    // together.
    std::string objects = R"(
      {"id":"garage","name":"GarageScript","audio":{},"behaviours":[{"class":"VehicleSelection","fields":{
         "click":"sounds/click.wav","SettingsClick":"sounds/settingsclick.wav",
         "totalEarningTxt":"#balance","vehiclepricetxt":"#price","lockedImage":"#lock",
         "rightButton":"#right","leftButton":"#left",
         "vehicleList":["#v0","#v1","#v2","#v3","#v4","#v5"],
         "vehicles":["#c0","#c1","#c2","#c3","#c4","#c5"],
         "vehicleprice":[0,1000,2000,3000,4000,5000],
         "Vehicle2Price":1000,"Vehicle3Price":2000,"Vehicle4Price":3000,"Vehicle5Price":4000,"Vehicle6Price":5000,
         "unlockDialog":"#unlock","insuficientCash":"#cash","vehcicleselectionPanel":"#garagePanel",
         "vehicleSelectionScript":"#garage","mainMenuPanel":"#menuPanel","mainMenuScript":"#menu",
         "levelSelectionPanel":"#levelPanel","LevelSelectionScript":"#levels","buyBtn":"#buy",
         "rewardsucceded":"#reward","cars":"#cars","vcam":"#vcam","unlockbtn":"#buyAll","purchasecomplete":"#bought"}}]},
      {"id":"balance","name":"Balance","text":{}},
      {"id":"price","name":"Price","text":{}},
      {"id":"lock","name":"Lock"}, {"id":"buy","name":"Buy"}, {"id":"right","name":"Right"}, {"id":"left","name":"Left"},
      {"id":"unlock","name":"UnlockDialog","active":false}, {"id":"cash","name":"CashDialog","active":false},
      {"id":"garagePanel","name":"GaragePanel"}, {"id":"menuPanel","name":"MenuPanel","active":false},
      {"id":"menu","name":"MenuScript","active":false}, {"id":"levelPanel","name":"LevelPanel","active":false},
      {"id":"levels","name":"LevelScript","active":false}, {"id":"reward","name":"RewardDialog","active":false},
      {"id":"cars","name":"Cars"}, {"id":"vcam","name":"GarageCamera"},
      {"id":"buyAll","name":"BuyAll"}, {"id":"bought","name":"Bought"})";
    // Only Display0 starts active. The displays are children of Cars, so hiding Cars hides them
    // too; the companions have no parent and need switching one by one. Each appended piece begins
    // with a comma because the text before it ends without one.
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i);
        objects += R"(, {"id":"v)" + n + R"(","name":"Display)" + n + R"(","parent":"#cars","active":)" +
                   (i == 0 ? "true" : "false") + R"(}, {"id":"c)" + n + R"(","name":"Companion)" + n +
                   R"(","active":false})";
    }
    return menus_test::scene("Garage", objects);
}

// Each row browses to a vehicle, presses Next and follows the answer through to what is stored.
// With 1001 coins and one press right, the price is 1000, so yes leaves 1 coin and the second Next
// confirms vehicle 2.
TEST(Garage, ConfirmingAndBuyingTable) {
    struct Case {
        const char* name;
        int balance;
        bool allVehiclesBought;  // "Purchase" and vehicles 2 to 5 already owned
        int browseRight;         // presses of the right button from vehicle index 0
        // Null also means the vehicle shown is owned, so the lock and the buy button are expected
        // hidden.
        const char* dialog;      // dialog raised by Next, or null when the vehicle is confirmed
        bool yes;                // answer yes to the unlock dialog, then Next again
        int balanceAfter;
        int vehicleStored;       // "Vehicle" after it all; 0: not written
    } cases[] = {
        {"first vehicle is always owned", 0, false, 0, nullptr, false, 0, 1},
        {"locked, more than enough coins", 1001, false, 1, "UnlockDialog", true, 1, 2},
        {"locked, one coin short", 999, false, 1, "CashDialog", false, 999, 0},
        {"locked, balance equal to the price", 2000, false, 2, "UnlockDialog", true, 0, 3},
        {"locked, answered no", 5000, false, 2, "UnlockDialog", false, 5000, 0},
        {"vehicle 5 after the all-vehicles purchase", 0, true, 4, nullptr, false, 0, 5},
        {"vehicle 6 stays for sale after it", 100, true, 5, "CashDialog", false, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRun run;
        run.prefs().setInt(game::keys::Vehicle1, 0);  // owned whatever the store held
        run.prefs().setInt(game::keys::TotalEarning, c.balance);
        // Recorded before the scene loads, so the garage finds the purchase in the store when it
        // wakes and keeps the all-vehicles button hidden.
        if (c.allVehiclesBought) game::VehicleSelection::recordAllVehiclesPurchase(run.prefs());
        run.load(garageScene());
        run.frames(1);
        EXPECT_EQ(run.prefs().getInt(game::keys::Vehicle1), 1);
        EXPECT_EQ(run.shown("BuyAll"), !c.allVehiclesBought);
        auto& garage = run.behaviour<game::VehicleSelection>();
        for (int i = 0; i < c.browseRight; ++i) garage.RightFun();
        run.frames(1);
        // Ownership alone decides the lock and the buy button. The balance plays no part until
        // Next is pressed, which is why both dialog outcomes expect the same here.
        EXPECT_EQ(run.shown("Lock"), c.dialog != nullptr);
        EXPECT_EQ(run.shown("Buy"), c.dialog != nullptr);

        garage.NextBtnFun();
        if (c.dialog) {
            EXPECT_TRUE(run.shown(c.dialog));
            EXPECT_FALSE(run.shown(std::string(c.dialog) == "UnlockDialog" ? "CashDialog" : "UnlockDialog"));
            EXPECT_TRUE(run.shown("GaragePanel"));  // still in the garage
            if (std::string(c.dialog) == "UnlockDialog") {
                // Yes takes the price and marks the vehicle owned but stays in the garage; moving
                // on needs another Next. No leaves the coins and the ownership as they were.
                if (c.yes) garage.UnlockYesFun();
                else garage.UnlockNoBtn();
                EXPECT_FALSE(run.shown("UnlockDialog"));
                // Read before another frame runs, so the answer itself must have left the right
                // text and not relied on the per-frame refresh.
                EXPECT_EQ(run.engine.findByName("Balance")->text()->text, std::to_string(c.balanceAfter));
                run.frames(1);
                if (c.yes) garage.NextBtnFun();
            }
        }
        EXPECT_EQ(run.prefs().getInt(game::keys::TotalEarning), c.balanceAfter);
        EXPECT_EQ(run.prefs().getInt(game::keys::Vehicle), c.vehicleStored);
        // The stored vehicle number counts from one and the texture from zero, so vehicle 3 goes
        // with texture 2. A zero here means the vehicle was never confirmed, and then the level
        // selection must stay hidden.
        if (c.vehicleStored) {
            EXPECT_EQ(run.prefs().getInt(game::keys::texture), c.vehicleStored - 1);
            EXPECT_EQ(run.prefs().getInt(game::keys::vehicleOwnedKey(c.vehicleStored)), 1);
            EXPECT_TRUE(run.shown("LevelScript"));
            EXPECT_TRUE(run.shown("LevelPanel"));
            EXPECT_FALSE(run.shown("GaragePanel"));
            // The garage script switches off its own object as part of the hand-over, so nothing
            // on it should be expected to run in later frames.
            EXPECT_FALSE(run.shown("GarageScript"));
            EXPECT_FALSE(run.shown("Cars"));
            EXPECT_FALSE(run.shown("GarageCamera"));
        } else {
            EXPECT_FALSE(run.shown("LevelScript"));
        }
        EXPECT_FALSE(run.journaled("ad interstitial AdMob"));  // no ad on confirm
    }
}

TEST(Garage, BrowsingWrapsAroundBothWays) {
    MenuRun run;
    run.load(garageScene());
    run.frames(1);
    EXPECT_FALSE(run.shown("Left"));  // first vehicle: no way further left
    EXPECT_TRUE(run.shown("Right"));
    auto& garage = run.behaviour<game::VehicleSelection>();
    // The method does not depend on the button being visible: from index 0 it wraps to 5, the last
    // of six.
    garage.LeftFun();  // invoked although its button is hidden
    run.frames(1);
    EXPECT_EQ(garage.activeObjectIdx, 5);
    EXPECT_EQ(run.engine.findByName("Price")->text()->text, "5000");
    // Exactly one display may be visible after a move, so this catches an old vehicle left on as
    // well as a new one not shown.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(run.shown(("Display" + std::to_string(i)).c_str()), i == 5) << i;
    EXPECT_TRUE(run.shown("Companion5"));
    EXPECT_FALSE(run.shown("Right"));
    EXPECT_TRUE(run.shown("Left"));
    garage.RightFun();
    run.frames(1);
    EXPECT_EQ(garage.activeObjectIdx, 0);
    EXPECT_TRUE(run.shown("Display0"));
    EXPECT_FALSE(run.shown("Display5"));
    EXPECT_EQ(run.engine.findByName("Price")->text()->text, "0");
    EXPECT_EQ(run.engine.log().count("5"), 1u);  // the index before the move
    // One click for each of the two moves, the one made through the hidden button included.
    EXPECT_EQ(run.count("sound sounds/settingsclick.wav"), 2u);
}

TEST(Garage, BalanceTextFollowsTheStoreEveryFrame) {
    MenuRun run;
    run.prefs().setInt(game::keys::TotalEarning, 40);
    run.load(garageScene());
    // No frame has run yet, so loading alone must fill in the balance. The later check needs one
    // frame, because the store changes without the garage being told.
    EXPECT_EQ(run.engine.findByName("Balance")->text()->text, "40");
    run.prefs().setInt(game::keys::TotalEarning, 140);  // a rewarded video's credit, say
    run.frames(1);
    EXPECT_EQ(run.engine.findByName("Balance")->text()->text, "140");
}

// Calls the purchase callback directly, with no shop involved. Vehicle 6 is outside the deal and
// keeps its unowned 0.
TEST(Garage, PurchaseDoneOwnsVehiclesTwoToFiveOnly) {
    MenuRun run;
    run.load(garageScene());
    run.frames(1);
    run.behaviour<game::VehicleSelection>().purchasedone();
    for (int n = 2; n <= 5; ++n) EXPECT_EQ(run.prefs().getInt(game::keys::vehicleOwnedKey(n)), 1) << n;
    EXPECT_EQ(run.prefs().getInt(game::keys::Vehicle6), 0);
    EXPECT_EQ(run.prefs().getInt(game::keys::Purchase), 1);
    EXPECT_FALSE(run.shown("BuyAll"));
    // This object starts active in the scene text, so the check holds only if the garage has
    // hidden it by now.
    EXPECT_FALSE(run.shown("Bought"));
}

TEST(Garage, BackGoesToTheMainMenu) {
    MenuRun run;
    run.load(garageScene());
    run.frames(1);
    // Back returns to the menu without confirming a vehicle, so the level script, inactive from
    // the start, must still be hidden.
    run.behaviour<game::VehicleSelection>().BackButtonFun();
    EXPECT_TRUE(run.shown("MenuScript"));
    EXPECT_TRUE(run.shown("MenuPanel"));
    for (const char* n : {"GaragePanel", "GarageScript", "Cars", "GarageCamera", "LevelScript"}) EXPECT_FALSE(run.shown(n)) << n;
}

}  // namespace
