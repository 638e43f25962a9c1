#pragma once
// The local purchase store: a catalogue read from content/config/store.json, a confirmation overlay
// for each purchase (buy / cancel), and non-consumables kept in the store's own save-store keys.
//
// One per engine (engine.service<Store>()). Results reach the game through the callbacks it gives,
// always on the main thread: a request the store cannot take (not ready, unknown product, another
// purchase waiting for its answer) fails at once, within the request; every other result comes in a
// later frame.
//
// Catalogue file:
//   { "debug": false, "available": true,
//     "products": [ { "name": "unlockcars", "type": "nonconsumable", "title": "All cars", "price": "$1.99",
//                     "value": 0 }, ... ] }
// "type" is "consumable", "nonconsumable" or "subscription"; "available" says whether the store can
// be reached at start (the script command `store ready yes|no` changes it later).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "components/common/SettingsFile.h"
#include "components/store/StoreProduct.h"
#include "engine/core/Handle.h"
#include "engine/core/Services.h"

namespace sd::comp {

using StoreInitCallback =
    std::function<void(StoreStatus status, const std::string& message, const std::vector<StoreProduct>& products)>;
// `product` is null on a failure.
using StorePurchaseCallback =
    std::function<void(StoreStatus status, const std::string& message, const StoreProduct* product)>;

struct StoreCatalogue {
    bool debug = false;
    bool available = true;
    std::vector<StoreProduct> products;

    void describe(Fields& f) {
        f.required({"products"});
        f.field("debug", debug);
        f.field("available", available);
        f.field("products", products);
    }
};
// Reads a catalogue into `out` (components/common/SettingsFile.h): a bad entry is reported and the
// rest used; a product listed twice is reported and the later one left out; a product without a
// title shows its name.
SettingsReport loadStoreCatalogue(const std::filesystem::path& file, StoreCatalogue& out);
SettingsReport parseStoreCatalogue(const std::string& text, const std::string& label, StoreCatalogue& out);

class Store : public EngineService {
public:
    static constexpr const char* kOverlayName = "StoreConfirmation";
    static constexpr const char* kDebugTextName = "StoreDebugText";

    explicit Store(Engine& engine);

    // Starts the store and reports once, in a later frame: success with the catalogue when the
    // store can be reached, otherwise fail with the reason. While the store is ready a request does
    // nothing and reports nothing; without a catalogue it logs an error and never reports.
    void initialize(StoreInitCallback onResult);
    // Starts the purchase of `productName`: the confirmation overlay comes up and the answer is
    // reported in a later frame. Fails at once when the store is not ready, the product is not in the
    // catalogue or another purchase waits for its answer.
    void buyProduct(const std::string& productName, StorePurchaseCallback onResult);

    // The overlay's answers (its buttons, the script's `purchase approve|decline`). False when no
    // purchase waits for an answer.
    bool approve();
    bool decline();
    bool confirmationPending() const { return pending_.has_value(); }

    // Whether the store can be reached (`store ready yes|no`). Going unavailable makes the store not
    // ready; coming back reconnects a store that was initialised before, without a report.
    void setAvailable(bool available);
    bool ready() const { return ready_; }
    bool hasCatalogue() const { return catalogue_.has_value(); }
    const StoreProduct* product(const std::string& name) const;

    // Non-consumables bought, kept in the store's own keys across launches.
    bool owns(const std::string& productName) const;

    bool debug() const { return catalogue_ && catalogue_->debug; }
    void setDebug(bool on);
    // Shows a diagnostic line on the store's on-screen debug text (only while debug is on).
    void showDebugLine(const std::string& line);

    void tick(Engine& engine) override;

    static std::string ownedKey(const std::string& productName) { return "store.owned." + productName; }

private:
    struct PendingPurchase {
        StoreProduct product;
        StorePurchaseCallback onResult;
    };
    struct Report {
        std::uint64_t dueFrame;
        std::function<void()> deliver;
    };
    void showOverlay(const StoreProduct& p);
    void closeOverlay();
    void later(std::function<void()> deliver);
    void complete(StoreProduct product, StorePurchaseCallback onResult);

    Engine& engine_;
    std::optional<StoreCatalogue> catalogue_;
    bool available_ = true;
    bool ready_ = false;
    bool initialisedOnce_ = false;
    std::optional<StoreInitCallback> pendingInit_;
    std::optional<PendingPurchase> pending_;
    std::vector<Report> reports_;
    ObjectRef overlay_;
    ObjectRef debugText_;
};

}  // namespace sd::comp
