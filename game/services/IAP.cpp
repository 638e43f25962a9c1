/*
 * Passes purchase requests to the store and applies its answers to the saved preferences, with a
 * toast for the player. A button's index goes through buy() to the store, whose callback leads to
 * ProductBought(), where coins, the vehicle unlock and the no-ads flag are written. start()
 * settles which object Instance names and asks the store to initialise. Both callbacks look the
 * object up again when they run, so an answer that arrives after it is gone is dropped.
 */
#include "game/services/IAP.h"

#include "components/common/ToastStack.h"
#include "components/store/Store.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Services.h"
#include "engine/prefs/Prefs.h"
#include "game/foundation/PrefKeys.h"
#include "game/menus/VehicleSelection.h"
#include "game/services/AchievementNames.h"
#include "game/services/AchievementsLeaderboard.h"
#include "game/services/EnumArrayField.h"

namespace game {

SD_REGISTER_BEHAVIOUR(IAP);

sd::BehaviourRef<IAP> IAP::Instance;

using sd::comp::Store;
using sd::comp::StoreProduct;
using sd::comp::StoreStatus;

void IAP::describe(sd::Fields& f) {
    // Elements are named by position in kShopProductNames, so that array and the enumeration must
    // keep the same order.
    enumArrayField(f, "consumeableProducts", consumeableProducts, kShopProductNames);
    enumArrayField(f, "nonConsumeableProducts", nonConsumeableProducts, kShopProductNames);
    f.slot("Instance", Instance);
}

void IAP::start() {
    // The first object to start becomes Instance and outlives scene changes; one that starts while
    // Instance is set destroys its own object.
    if (Instance) {
        objects().destroy(object());
    } else {
        Instance = this;
        objects().keepAcrossScenes(object());
    }
    // Both the surviving object and a duplicate ask the store to start; once it is ready the
    // request does nothing.
    sd::BehaviourRef<IAP> self(this);
    services().get<Store>().initialize(
        [self](StoreStatus status, const std::string& message, const std::vector<StoreProduct>& products) {
            if (IAP* iap = self.get()) iap->InitializeResult(status, message, products);
        });
}

void IAP::buy(const std::vector<ShopProductNames>& products, int productID, const char* listName) {
    // With one product listed only index 0 passes; 1 or -1 is logged with the list's name and no
    // purchase starts.
    if (productID < 0 || std::size_t(productID) >= products.size()) {
        log().error(std::string("IAP: no product ") + std::to_string(productID) + " in " + listName);
        return;
    }
    sd::BehaviourRef<IAP> self(this);
    services().get<Store>().buyProduct(
        shopProductName(products[std::size_t(productID)]),
        [self](StoreStatus status, const std::string& message, const StoreProduct* product) {
            if (IAP* iap = self.get()) iap->ProductBought(status, message, product);
        });
}

void IAP::BuyConsumableProduct(int productID) { buy(consumeableProducts, productID, "consumeableProducts"); }

void IAP::BuyNonConsumableProduct(int productID) { buy(nonConsumeableProducts, productID, "nonConsumeableProducts"); }

void IAP::debugLine(const std::string& line) {
    Store& store = services().get<Store>();
    if (!store.debug()) return;
    log().info(line);
    store.showDebugLine(line);
}

void IAP::ProductBought(StoreStatus status, const std::string& message, const StoreProduct* product) {
    // The player hears and sees how it went, in a toast; the store keeps its own details.
    sd::comp::ToastStack& toasts = services().get<sd::comp::ToastStack>();
    // Success without a product counts as a failure too, since everything below reads through the
    // pointer.
    if (status != StoreStatus::Success || !product) {
        debugLine("Buy product failed: " + message);
        toasts.show("Purchase cancelled", sd::AudioClip{"sounds/toast.wav"});
        return;
    }
    debugLine("Buy product completed: " + product->localizedTitle + " receive value: " + std::to_string(product->value));
    const sd::AudioClip coins{"sounds/coins.wav"};
    if (product->productType == sd::comp::ProductType::Consumable) {
        // A balance of 500 and a product value of 1000 store 1500; the saturated sum keeps a very
        // large balance from wrapping to a negative one.
        prefs().setInt(keys::Coins, sd::math::addSaturated(prefs().getInt(keys::Coins), product->value));
        toasts.show("+" + std::to_string(product->value) + " coins", coins);
    } else if (product->productName == shopProductName(ShopProductNames::unlockcars)) {
        toasts.show("All cars unlocked", coins);
    } else {
        toasts.show("Purchase complete", coins);
    }
    // Kept apart from the toast chain above, so the unlock depends on the product's name alone,
    // whatever type the store reports.
    if (product->productName == shopProductName(ShopProductNames::unlockcars)) {
        if (AchievementsLeaderboard::Instance)
            AchievementsLeaderboard::Instance->SubmitAchievement(int(AchievementNames::AllCarsUnlocked));
        // The vehicles are paid for whether or not the garage is in this scene: without one the
        // flags are written here and the garage shows them when it next opens.
        if (VehicleSelection* garage = objects().findBehaviour<VehicleSelection>(false))
            garage->purchasedone();
        else
            VehicleSelection::recordAllVehiclesPurchase(prefs());
        prefs().setInt(keys::UnlockCars, 1);
    }
    // This product has no toast of its own: unless it is a consumable, the player sees the general
    // one above.
    if (product->productName == kNoAdsProductName) prefs().setInt(keys::NoAds, 1);
}

void IAP::InitializeResult(StoreStatus status, const std::string& message, const std::vector<StoreProduct>&) {
    debugLine(std::string("Init status: ") + sd::comp::storeStatusName(status) + " message " + message);
}

}  // namespace game
