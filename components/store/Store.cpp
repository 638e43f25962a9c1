/*
 * Turns purchase requests into a question on screen and answers them through callbacks. A request
 * goes from buyProduct to pending_ and the overlay; approve or decline then takes it out, closes
 * the overlay and queues the result in reports_, which tick delivers in a later frame. Nothing can
 * be bought until a tick has handled an initialize call and the store is available. One purchase
 * at most waits at a time, and ownership of non-consumables lives in the prefs.
 */
#include "components/store/Store.h"
#include "components/common/DebugText.h"
#include "engine/core/Engine.h"

#include "components/store/StoreConfirmation.h"
#include "engine/ui/UiLayout.h"

namespace sd::comp {

const char* storeStatusName(StoreStatus s) { return s == StoreStatus::Success ? "Success" : "Fail"; }

namespace {

// What the binder cannot see: a product listed twice (the later one is left out) and a title left out.
void settle(StoreCatalogue& c, SettingsReport& report) {
    dropRepeatedNames(c.products, [](const StoreProduct& p) { return p.productName; }, "products", report);
    // The title is optional in the file, but showOverlay builds its question from it: left empty,
    // the player would read "Buy  for $1.99?".
    for (StoreProduct& p : c.products)
        if (p.localizedTitle.empty()) p.localizedTitle = p.productName;
}

}  // namespace

SettingsReport parseStoreCatalogue(const std::string& text, const std::string& label, StoreCatalogue& out) {
    out = StoreCatalogue{};
    SettingsReport report = readSettings(text, label, out);
    settle(out, report);
    return report;
}

SettingsReport loadStoreCatalogue(const std::filesystem::path& file, StoreCatalogue& out) {
    out = StoreCatalogue{};
    SettingsReport report = readSettingsFile(file, out);
    settle(out, report);
    return report;
}

Store::Store(Engine& engine) : engine_(engine) {
    StoreCatalogue catalogue;
    const SettingsReport report = loadStoreCatalogue(engine.contentDir() / "config" / "store.json", catalogue);
    report.log(engine.log(), "store", "no catalogue");
    // An empty catalogue_ is how the other methods know there is no catalogue: initialize then
    // refuses, so ready_ never becomes true.
    if (!report.readable()) return;
    catalogue_ = std::move(catalogue);
    available_ = catalogue_->available;
}

void Store::initialize(StoreInitCallback onResult) {
    if (!catalogue_) {
        engine_.log().error("store: no catalogue, the store cannot start");
        return;
    }
    if (ready_) return;
    // A later request while the first has not been answered takes its place: one report only.
    pendingInit_ = std::move(onResult);
}

// The pointer leads into the catalogue's own list, which does not change after construction; an
// unknown name gives null.
const StoreProduct* Store::product(const std::string& name) const {
    if (!catalogue_) return nullptr;
    for (const StoreProduct& p : catalogue_->products)
        if (p.productName == name) return &p;
    return nullptr;
}

bool Store::owns(const std::string& productName) const {
    return engine_.prefs().getInt(ownedKey(productName)) == 1;
}

void Store::buyProduct(const std::string& productName, StorePurchaseCallback onResult) {
    auto failNow = [&](const std::string& reason) {
        if (onResult) onResult(StoreStatus::Fail, reason, nullptr);
    };
    // The refusals below report inside this call. The waiting-purchase check comes before the
    // ownership check, so even an owned product fails while another question is open.
    if (!ready_) return failNow("Purchase failed: the store is not ready");
    const StoreProduct* p = product(productName);
    if (!p) return failNow("Purchase failed: " + productName + " is not in the catalogue");
    if (pending_) return failNow("Purchase failed: " + productName + ": another purchase is waiting for an answer");
    if (p->productType == ProductType::NonConsumable && owns(productName)) {
        // Already paid for: hand it back again (a restore), without asking or charging twice.
        StoreProduct copy = *p;
        // Captured by value because the callback gets a pointer to this copy, which is gone after
        // delivery; a receiver must copy what it keeps.
        later([copy, onResult] { if (onResult) onResult(StoreStatus::Success, "restored", &copy); });
        engine_.log().info("store: " + productName + " is already owned, restoring it");
        return;
    }
    pending_ = PendingPurchase{*p, std::move(onResult)};
    showOverlay(*p);
}

void Store::complete(StoreProduct product, StorePurchaseCallback onResult) {
    // Stored before the result is queued, so owns() already holds when the callback runs.
    // Consumables and subscriptions are not marked, so they can be bought again.
    if (product.productType == ProductType::NonConsumable) engine_.prefs().setInt(ownedKey(product.productName), 1);
    engine_.journal().record("purchase " + product.productName);
    later([product = std::move(product), onResult = std::move(onResult)] {
        if (onResult) onResult(StoreStatus::Success, "", &product);
    });
}

bool Store::approve() {
    if (!pending_) return false;
    // Taken out and cleared first, so a second answer returns false instead of completing the same
    // purchase twice.
    PendingPurchase p = std::move(*pending_);
    pending_.reset();
    closeOverlay();
    complete(std::move(p.product), std::move(p.onResult));
    return true;
}

bool Store::decline() {
    if (!pending_) return false;
    PendingPurchase p = std::move(*pending_);
    pending_.reset();
    closeOverlay();
    const std::string message = p.product.productName + ": cancelled by the player";
    later([message, onResult = std::move(p.onResult)] {
        if (onResult) onResult(StoreStatus::Fail, message, nullptr);
    });
    return true;
}

void Store::setAvailable(bool available) {
    available_ = available;
    // While an initialize still waits, ready_ is left for tick to set along with the report. A
    // purchase already waiting can still be answered after the store goes unavailable.
    if (!available) ready_ = false;
    else if (initialisedOnce_ && !pendingInit_) ready_ = true;
}

void Store::setDebug(bool on) {
    if (catalogue_) catalogue_->debug = on;
}

void Store::later(std::function<void()> deliver) {
    // Delivered at the tick of the next frame at the earliest, never inside the call that asked.
    reports_.push_back({engine_.time().frameCount() + 1, std::move(deliver)});
}

void Store::tick(Engine& engine) {
    if (pendingInit_) {
        StoreInitCallback onResult = std::move(*pendingInit_);
        pendingInit_.reset();
        // Set even when the start fails, so that setAvailable(true) can make the store ready later
        // without another initialize.
        initialisedOnce_ = true;
        ready_ = available_;
        if (ready_) {
            if (onResult) onResult(StoreStatus::Success, "store ready", catalogue_->products);
        } else if (onResult) {
            onResult(StoreStatus::Fail, "the store cannot be reached", {});
        }
    }
    const std::uint64_t frame = engine.time().frameCount();
    // Due reports are moved out before the first one runs, because a callback may buy again and
    // append to reports_. A result queued in frame 10 is due in 11: a tick still in frame 10
    // leaves it waiting.
    std::vector<Report> due;
    for (auto it = reports_.begin(); it != reports_.end();) {
        if (it->dueFrame <= frame) {
            due.push_back(std::move(*it));
            it = reports_.erase(it);
        } else {
            ++it;
        }
    }
    for (Report& r : due) r.deliver();
}

void Store::showOverlay(const StoreProduct& p) {
    closeOverlay();
    SceneObject& root = engine_.createObject(kOverlayName);
    root.setLayer(kUiOverlayLayer);
    UiRect& rootRect = root.addUiRect();
    rootRect.stretch = true;
    root.addImage().colour = {0, 0, 0, 0.7f};
    root.add<StoreConfirmation>();

    SceneObject& panel = engine_.createObject("StorePanel", &root);
    UiRect& panelRect = panel.addUiRect();
    panelRect.size = {420, 220};
    panel.addImage().colour = {0.12f, 0.14f, 0.2f, 1};

    SceneObject& title = engine_.createObject("StoreQuestion", &panel);
    UiRect& titleRect = title.addUiRect();
    titleRect.anchor = {0.5f, 0.75f};
    titleRect.size = {400, 60};
    Text& t = title.addText();
    t.text = "Buy " + p.localizedTitle + " for " + p.price + "?";
    t.fontSize = 24;

    auto button = [&](const char* name, const char* label, float x, const char* method) {
        SceneObject& b = engine_.createObject(name, &panel);
        UiRect& r = b.addUiRect();
        r.anchor = {x, 0.25f};
        r.size = {150, 50};
        b.addImage().colour = {0.25f, 0.45f, 0.8f, 1};
        Button& btn = b.addButton();
        btn.label = label;
        // The click is bound by name to the StoreConfirmation on the root, so `method` must match
        // a name registered in its methods().
        btn.onClick.push_back(MethodBinding{root.ref(), StoreConfirmation::kClassName, method, {}, false});
    };
    button("StoreBuyButton", "Buy", 0.28f, "Buy");
    button("StoreCancelButton", "Cancel", 0.72f, "Cancel");

    // If a scene change removed the question, pending_ would stay set and block later purchases
    // until something else answered it.
    engine_.keepAcrossScenes(root);
    overlay_ = root.ref();
}

void Store::closeOverlay() {
    if (SceneObject* o = overlay_.get()) engine_.destroy(*o);
    overlay_ = ObjectRef();
}

void Store::showDebugLine(const std::string& line) {
    if (!debug()) return;
    comp::debugText(engine_, debugText_, kDebugTextName, {0.5f, 0.05f}, {1, 1, 0, 1}).text = line;
}

}  // namespace sd::comp
