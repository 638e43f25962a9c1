// The local purchase store: catalogue checks, start-up, the confirmation overlay and its answers,
// failures within the request, and non-consumables kept across launches.
#include <gtest/gtest.h>

#include <optional>

#include "components/store/Store.h"
#include "engine/core/Engine.h"
#include "tests/support/TempDir.h"

namespace {

using sd::comp::ProductType;
using sd::comp::Store;
using sd::comp::StoreProduct;
using sd::comp::StoreStatus;

constexpr const char* kTinyScene = R"({"scene":"T","objects":[{"id":"a","name":"A"}]})";

struct Result {
    int calls = 0;
    StoreStatus status = StoreStatus::Success;
    std::string message;
    std::optional<StoreProduct> product;
};

sd::comp::StorePurchaseCallback recordInto(Result& r) {
    return [&r](StoreStatus s, const std::string& m, const StoreProduct* p) {
        ++r.calls;
        r.status = s;
        r.message = m;
        r.product = p ? std::optional<StoreProduct>(*p) : std::nullopt;
    };
}

struct StoreRun {
    explicit StoreRun(const std::filesystem::path& dir = {}) : engine(options(dir)) {
        EXPECT_TRUE(engine.loadSceneText(kTinyScene));
    }
    static sd::EngineOptions options(const std::filesystem::path& dir) {
        sd::EngineOptions o;
        o.dataDir = dir;
        return o;
    }
    Store& store() { return engine.service<Store>(); }
    void startStore() {
        store().initialize([this](StoreStatus s, const std::string&, const std::vector<StoreProduct>& p) {
            ++initCalls;
            initStatus = s;
            initProducts = p.size();
        });
        engine.frame(1.0f / 60);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(1.0f / 60);
    }
    sd::SceneObject* button(const char* name) { return engine.findByName(name); }

    sd::Engine engine;
    int initCalls = 0;
    StoreStatus initStatus = StoreStatus::Fail;
    std::size_t initProducts = 0;
};

TEST(StoreCatalogue, ShippedCatalogueHasTheProductsTheGameNeeds) {
    std::string error;
    auto c = sd::comp::loadStoreCatalogue(std::filesystem::path(SD_SOURCE_DIR) / "content/config/store.json", error);
    ASSERT_TRUE(c) << error;
    auto find = [&](const std::string& n) -> const StoreProduct* {
        for (const StoreProduct& p : c->products)
            if (p.productName == n) return &p;
        return nullptr;
    };
    ASSERT_TRUE(find("unlockcars"));
    ASSERT_TRUE(find("noads"));
    EXPECT_EQ(find("unlockcars")->productType, ProductType::NonConsumable);
    EXPECT_EQ(find("noads")->productType, ProductType::NonConsumable);
    bool coinPack = false;
    for (const StoreProduct& p : c->products) {
        EXPECT_FALSE(p.price.empty()) << p.productName;
        if (p.productType == ProductType::Consumable && p.value > 0) coinPack = true;
    }
    EXPECT_TRUE(coinPack);
}

TEST(StoreCatalogue, BadCatalogueNamesTheFieldAtFault) {
    struct Case {
        const char* json;
        const char* mentions;
    } cases[] = {
        {R"({})", "'products'"},
        {R"({"products":[{"name":"a","type":"gift","price":"1"}]})", "products[0]: field 'type'"},
        {R"({"products":[{"name":"a","type":"consumable"}]})", "products[0]: field 'price'"},
        {R"({"products":[{"type":"consumable","price":"1"}]})", "products[0]: field 'name'"},
        {R"({"products":[{"name":"a","type":"consumable","price":"1","value":-5}]})", "products[0]: field 'value'"},
        {R"({"products":[{"name":"a","type":"consumable","price":"1"},{"name":"a","type":"consumable","price":"2"}]})",
         "products[1]: field 'name'"},
        {R"({"debug":"yes","products":[]})", "field 'debug'"},
        {R"([1,2)", "not a JSON object"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(sd::comp::parseStoreCatalogue(c.json, "store.json", error)) << c.json;
        EXPECT_NE(error.find("store.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.json << " -> " << error;
    }
}

TEST(Store, StartsInALaterFrameAndOnlyOnce) {
    StoreRun run;
    int calls = 0;
    run.store().initialize([&](StoreStatus s, const std::string&, const std::vector<StoreProduct>& p) {
        ++calls;
        EXPECT_EQ(s, StoreStatus::Success);
        EXPECT_FALSE(p.empty());
    });
    EXPECT_EQ(calls, 0);  // never within the request
    EXPECT_FALSE(run.store().ready());
    run.frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(run.store().ready());
    // A second start once ready reports nothing.
    run.store().initialize([&](StoreStatus, const std::string&, const std::vector<StoreProduct>&) { ++calls; });
    run.frames(3);
    EXPECT_EQ(calls, 1);
}

TEST(Store, RequestsTheStoreCannotTakeFailWithinTheRequest) {
    struct Case {
        const char* name;
        bool started;
        bool available;
        const char* product;
    } cases[] = {
        {"not started", false, true, "unlockcars"},
        {"unreachable", true, false, "unlockcars"},
        {"unknown product", true, true, "goldencar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreRun run;
        if (c.started) run.startStore();
        run.store().setAvailable(c.available);
        Result r;
        run.store().buyProduct(c.product, recordInto(r));
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.status, StoreStatus::Fail);
        EXPECT_FALSE(r.product);
        EXPECT_FALSE(run.button(Store::kOverlayName));
        run.frames(3);
        EXPECT_EQ(r.calls, 1);
        EXPECT_FALSE(run.engine.journal().contains(std::string("purchase ") + c.product));
    }
}

TEST(Store, StoreThatCannotBeReachedAtStartReportsFailAndComesBackWhenReachable) {
    StoreRun run;
    run.store().setAvailable(false);
    run.startStore();
    EXPECT_EQ(run.initCalls, 1);
    EXPECT_EQ(run.initStatus, StoreStatus::Fail);
    EXPECT_FALSE(run.store().ready());
    run.store().setAvailable(true);
    EXPECT_TRUE(run.store().ready());
    Result r;
    run.store().buyProduct("noads", recordInto(r));
    EXPECT_EQ(r.calls, 0);
    EXPECT_TRUE(run.store().confirmationPending());
}

TEST(Store, BuyButtonOnTheOverlayCompletesInALaterFrame) {
    StoreRun run;
    run.startStore();
    Result r;
    run.store().buyProduct("coins500", recordInto(r));
    EXPECT_EQ(r.calls, 0);
    run.frames(1);
    EXPECT_EQ(r.calls, 0);  // waits for the player
    sd::SceneObject* overlay = run.button(Store::kOverlayName);
    ASSERT_TRUE(overlay);
    sd::SceneObject* question = overlay->findChild("StoreQuestion");
    ASSERT_TRUE(question && question->text());
    EXPECT_NE(question->text()->text.find("500 coins"), std::string::npos);
    EXPECT_NE(question->text()->text.find("$0.99"), std::string::npos);

    ASSERT_TRUE(sd::pressButton(run.engine, *run.button("StoreBuyButton")));
    EXPECT_EQ(r.calls, 0);
    run.frames(1);
    ASSERT_EQ(r.calls, 1);
    EXPECT_EQ(r.status, StoreStatus::Success);
    ASSERT_TRUE(r.product);
    EXPECT_EQ(r.product->productName, "coins500");
    EXPECT_EQ(r.product->productType, ProductType::Consumable);
    EXPECT_EQ(r.product->value, 500);
    EXPECT_TRUE(run.engine.journal().contains("purchase coins500"));
    EXPECT_FALSE(run.button(Store::kOverlayName));
    EXPECT_FALSE(run.store().owns("coins500"));  // consumables are not kept
}

TEST(Store, CancelReportsFailAndBuysNothing) {
    StoreRun run;
    run.startStore();
    Result r;
    run.store().buyProduct("unlockcars", recordInto(r));
    ASSERT_TRUE(run.button("StoreCancelButton"));
    ASSERT_TRUE(sd::pressButton(run.engine, *run.button("StoreCancelButton")));
    run.frames(1);
    ASSERT_EQ(r.calls, 1);
    EXPECT_EQ(r.status, StoreStatus::Fail);
    EXPECT_FALSE(r.product);
    EXPECT_NE(r.message.find("unlockcars"), std::string::npos);
    EXPECT_FALSE(run.store().owns("unlockcars"));
    EXPECT_FALSE(run.engine.journal().contains("purchase unlockcars"));
    EXPECT_FALSE(run.store().decline());  // nothing waits any more
}

TEST(Store, OverlaySurvivesASceneChangeAndStillAnswers) {
    StoreRun run;
    run.startStore();
    Result r;
    run.store().buyProduct("noads", recordInto(r));
    ASSERT_TRUE(run.engine.loadSceneText(R"({"scene":"Other","objects":[{"id":"b","name":"B"}]})"));
    run.frames(1);
    ASSERT_TRUE(run.button("StoreBuyButton"));
    EXPECT_TRUE(run.store().approve());
    run.frames(1);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.status, StoreStatus::Success);
}

TEST(Store, OwnedNonConsumablesAreKeptAcrossLaunchesWithoutReportingThem) {
    sd::test::TempDir dir;
    {
        StoreRun run(dir.path());
        run.startStore();
        Result r;
        run.store().buyProduct("unlockcars", recordInto(r));
        EXPECT_TRUE(run.store().approve());
        run.frames(2);
        EXPECT_EQ(r.calls, 1);
        run.engine.shutdown();
    }
    StoreRun again(dir.path());
    again.startStore();
    EXPECT_TRUE(again.store().owns("unlockcars"));
    EXPECT_FALSE(again.store().owns("noads"));
    // Buying it again hands it back without asking or charging.
    Result r;
    again.store().buyProduct("unlockcars", recordInto(r));
    EXPECT_FALSE(again.store().confirmationPending());
    again.frames(1);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.status, StoreStatus::Success);
}

TEST(Store, SecondRequestWhileOneWaitsFailsAtOnceAndLeavesTheFirst) {
    StoreRun run;
    run.startStore();
    Result first, second;
    run.store().buyProduct("noads", recordInto(first));
    run.store().buyProduct("coins500", recordInto(second));
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.status, StoreStatus::Fail);
    EXPECT_TRUE(run.store().approve());
    run.frames(1);
    ASSERT_TRUE(first.product);
    EXPECT_EQ(first.product->productName, "noads");
}

}  // namespace
