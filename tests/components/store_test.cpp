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

// The smallest scene the tests need. It holds none of the store's objects, so an overlay or a
// button found later was put there by the store.
constexpr const char* kTinyScene = R"({"scene":"T","objects":[{"id":"a","name":"A"}]})";

// What a purchase callback delivered. `status` starts as Success, so it means nothing until
// `calls` shows that an answer came.
struct Result {
    int calls = 0;
    StoreStatus status = StoreStatus::Success;
    std::string message;
    std::optional<StoreProduct> product;
};

// Returns a callback that writes into `r` by reference, so `r` has to live until the last frame in
// which the store may answer. Calls are counted, not just noted, to catch a second answer. The
// product is copied out of its pointer, and a null pointer becomes an empty optional.
sd::comp::StorePurchaseCallback recordInto(Result& r) {
    return [&r](StoreStatus s, const std::string& m, const StoreProduct* p) {
        ++r.calls;
        r.status = s;
        r.message = m;
        r.product = p ? std::optional<StoreProduct>(*p) : std::nullopt;
    };
}

// An engine with a scene and a record of how the store's start went. The start callback holds
// `this`, so a StoreRun has to stay where it was built.
struct StoreRun {
    // Without a directory the data directory is left empty; only the test that spans two launches
    // passes one. A failed load is noted with EXPECT because ASSERT returns from the function,
    // which a constructor does not allow.
    explicit StoreRun(const std::filesystem::path& dir = {}) : engine(options(dir)) {
        EXPECT_TRUE(engine.loadSceneText(kTinyScene));
    }
    // Static because it is called while the engine member is being constructed, before the rest of
    // the object is initialised.
    static sd::EngineOptions options(const std::filesystem::path& dir) {
        sd::EngineOptions o;
        o.dataDir = dir;
        return o;
    }
    Store& store() { return engine.service<Store>(); }
    // Initialises the store and then runs the one frame in which the answer arrives, so a test can
    // go straight on to buying. Whether the start succeeded is left to the recorded fields.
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
    // Looks up an object of any kind by name, the overlay included. Null means there is none,
    // which the tests use to check that nothing is shown.
    sd::SceneObject* button(const char* name) { return engine.findByName(name); }

    sd::Engine engine;
    int initCalls = 0;
    // Starts as Fail, so a test that expects a failed start must also check `initCalls` to tell a
    // reported Fail from no answer at all.
    StoreStatus initStatus = StoreStatus::Fail;
    std::size_t initProducts = 0;
};

// Reads the real file without an engine. An empty report means that each entry was accepted, so
// what follows is about the content, not the format.
TEST(StoreCatalogue, ShippedCatalogueHasTheProductsTheGameNeeds) {
    sd::comp::StoreCatalogue catalogue;
    const sd::comp::SettingsReport report =
        sd::comp::loadStoreCatalogue(std::filesystem::path(SD_SOURCE_DIR) / "content/config/store.json", catalogue);
    ASSERT_TRUE(report.readable());
    EXPECT_EQ(report.lines(), std::vector<std::string>{});
    const sd::comp::StoreCatalogue* c = &catalogue;
    // The pointer goes into the catalogue's own vector and holds only as long as that vector is
    // not changed; an unknown name gives null, which the assertions below check before anything is
    // read through it.
    auto find = [&](const std::string& n) -> const StoreProduct* {
        for (const StoreProduct& p : c->products)
            if (p.productName == n) return &p;
        return nullptr;
    };
    ASSERT_TRUE(find("unlockcars"));
    ASSERT_TRUE(find("noads"));
    EXPECT_EQ(find("unlockcars")->productType, ProductType::NonConsumable);
    EXPECT_EQ(find("noads")->productType, ProductType::NonConsumable);
    // Asks for at least one consumable that gives something. A consumable with value 0 does not
    // count, as buying it would add no coins.
    bool coinPack = false;
    for (const StoreProduct& p : c->products) {
        EXPECT_FALSE(p.price.empty()) << p.productName;
        if (p.productType == ProductType::Consumable && p.value > 0) coinPack = true;
    }
    EXPECT_TRUE(coinPack);
}

// Each fault is one line naming the file, the key path and the value; the rest is read (here the
// coin pack that follows, which every case keeps).
TEST(StoreCatalogue, BadCatalogueNamesTheFieldAtFaultAndKeepsTheRest) {
    // `json` is a template whose `@` stands for a good coin pack. `products` counts the entries
    // left, the pack included: a skipped entry leaves 1, while the value of -5, which only falls
    // back to its default, leaves 2.
    struct Case {
        const char* json;
        const char* line;
        std::size_t products;
    } cases[] = {
        {R"({"products":[{"name":"a","type":"gift","price":"1"}, @]})",
         "store.json: field 'products[0].type': value \"gift\": unknown value \"gift\" (one of: consumable, nonconsumable, subscription); skipped", 1},
        {R"({"products":[{"name":"a","type":"consumable"}, @]})", "store.json: field 'products[0].price': missing; skipped", 1},
        {R"({"products":[{"type":"consumable","price":"1"}, @]})", "store.json: field 'products[0].name': missing; skipped", 1},
        {R"({"products":[{"name":"a","type":"consumable","price":"1","value":-5}, @]})",
         "store.json: field 'products[0].value': value -5: expects an integer from 0 to 1000000000; the default is kept", 2},
        {R"({"products":[@, {"name":"coins","type":"consumable","price":"2"}]})",
         "store.json: field 'products': value \"coins\": a name listed twice: the later entry; skipped", 1},
        {R"({"debug":"yes","products":[@]})", "store.json: field 'debug': value \"yes\": expects true or false, got a string; the default is kept", 1},
        {R"({"products":[7, @]})", "store.json: field 'products[0]': value 7: expects an object, got an integer; skipped", 1},
    };
    const std::string pack = R"({"name":"coins","type":"consumable","price":"$0.99","value":500})";
    for (const Case& c : cases) {
        std::string json = c.json;
        // Replaces the first `@` only, so each template must hold exactly one; with none, find
        // gives npos and replace throws.
        json.replace(json.find('@'), 1, pack);
        SCOPED_TRACE(json);
        sd::comp::StoreCatalogue catalogue;
        const sd::comp::SettingsReport report = sd::comp::parseStoreCatalogue(json, "store.json", catalogue);
        // The whole list of lines is compared, so a fault that causes a second, follow-up report
        // fails too.
        EXPECT_EQ(report.lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(catalogue.products.size(), c.products);
        ASSERT_FALSE(catalogue.products.empty());
        // The pack is the last survivor in each case. In the duplicate case it comes first and the
        // later "coins" is dropped; the 500 proves which one stayed, since the later entry has no
        // value.
        const StoreProduct& coins = catalogue.products.back();
        EXPECT_EQ(coins.productName, "coins");
        EXPECT_EQ(coins.value, 500);
        EXPECT_EQ(coins.localizedTitle, "coins") << "a title left out is the name";
    }
    // An empty object is readable JSON: it gets one line about the missing list and an empty
    // catalogue, in contrast to the broken text below.
    sd::comp::StoreCatalogue empty;
    EXPECT_EQ(sd::comp::parseStoreCatalogue("{}", "store.json", empty).lines(),
              std::vector<std::string>{"store.json: field 'products': missing; the default is kept"});
    EXPECT_TRUE(empty.products.empty());
    sd::comp::StoreCatalogue none;
    const sd::comp::SettingsReport unreadable = sd::comp::parseStoreCatalogue("[1,2", "store.json", none);
    EXPECT_FALSE(unreadable.readable());
    ASSERT_EQ(unreadable.lines().size(), 1u);
    // Finding the text at position 0 means the line starts with it. The parser's own wording after
    // that is left free.
    EXPECT_EQ(unreadable.lines()[0].rfind("store.json: malformed JSON at line 1", 0), 0u) << unreadable.lines()[0];
}

TEST(Store, StartsInALaterFrameAndOnlyOnce) {
    StoreRun run;
    int calls = 0;
    // Both counting callbacks share `calls`, so a second start that answered would raise it to 2.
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
    // Several frames, so that an answer wrongly queued for later would have time to arrive.
    run.frames(3);
    EXPECT_EQ(calls, 1);
}

// These refusals come back inside buyProduct itself, unlike the answer to an accepted request,
// which waits for a later frame. Nothing may be left behind: no overlay, no journal entry, no
// later call.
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
        // Set after the start on purpose: in the "unreachable" case the store started normally and
        // was lost afterwards, which is a different path from failing to start.
        run.store().setAvailable(c.available);
        Result r;
        run.store().buyProduct(c.product, recordInto(r));
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.status, StoreStatus::Fail);
        EXPECT_FALSE(r.product);
        EXPECT_FALSE(run.button(Store::kOverlayName));
        // A request that was refused but still queued would call back a second time in one of
        // these frames.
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
    // Reachability alone makes the store ready. There is no second initialize, so a game that got
    // Fail at start does not have to ask again.
    run.store().setAvailable(true);
    EXPECT_TRUE(run.store().ready());
    Result r;
    run.store().buyProduct("noads", recordInto(r));
    // No call yet together with a pending confirmation shows that the request was accepted; a
    // refusal would have called back at once.
    EXPECT_EQ(r.calls, 0);
    EXPECT_TRUE(run.store().confirmationPending());
}

// Follows a purchase from request to overlay, to button, to answer, checking `calls` after each
// step so that an answer that comes too early is noticed.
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
    // Both the child and its text are tested before use. The question must name what is bought and
    // what it costs, so the player knows what is being confirmed.
    ASSERT_TRUE(question && question->text());
    EXPECT_NE(question->text()->text.find("500 coins"), std::string::npos);
    EXPECT_NE(question->text()->text.find("$0.99"), std::string::npos);

    ASSERT_TRUE(sd::pressButton(run.engine, *run.button("StoreBuyButton")));
    // Pressing the button only settles the decision; the callback waits for the next frame, so
    // game code is not called from within the button press.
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
    // Cancelling takes the same route as buying: press, then one frame, then a single answer. The
    // differences are the Fail status and the absent product.
    ASSERT_TRUE(sd::pressButton(run.engine, *run.button("StoreCancelButton")));
    run.frames(1);
    ASSERT_EQ(r.calls, 1);
    EXPECT_EQ(r.status, StoreStatus::Fail);
    EXPECT_FALSE(r.product);
    EXPECT_NE(r.message.find("unlockcars"), std::string::npos);
    EXPECT_FALSE(run.store().owns("unlockcars"));
    EXPECT_FALSE(run.engine.journal().contains("purchase unlockcars"));
    // False tells the caller that there was no request to decline, so the cancelled one was really
    // closed and cannot be answered twice.
    EXPECT_FALSE(run.store().decline());  // nothing waits any more
}

TEST(Store, OverlaySurvivesASceneChangeAndStillAnswers) {
    StoreRun run;
    run.startStore();
    Result r;
    run.store().buyProduct("noads", recordInto(r));
    // The new scene replaces the one in which the request was made. The request and its overlay
    // belong to the store, so both have to outlast it; otherwise the caller would never get an
    // answer.
    ASSERT_TRUE(run.engine.loadSceneText(R"({"scene":"Other","objects":[{"id":"b","name":"B"}]})"));
    run.frames(1);
    ASSERT_TRUE(run.button("StoreBuyButton"));
    // Answers the waiting request directly, without the button. The callback still comes in the
    // next frame.
    EXPECT_TRUE(run.store().approve());
    run.frames(1);
    EXPECT_EQ(r.calls, 1);
    EXPECT_EQ(r.status, StoreStatus::Success);
}

TEST(Store, OwnedNonConsumablesAreKeptAcrossLaunchesWithoutReportingThem) {
    sd::test::TempDir dir;
    {
        // The first launch lives in its own block, so its engine is gone before the second one
        // opens the same directory.
        StoreRun run(dir.path());
        run.startStore();
        Result r;
        run.store().buyProduct("unlockcars", recordInto(r));
        EXPECT_TRUE(run.store().approve());
        run.frames(2);
        EXPECT_EQ(r.calls, 1);
        // Ends the first launch the way a game would, so the second one has only the data
        // directory to learn from.
        run.engine.shutdown();
    }
    StoreRun again(dir.path());
    again.startStore();
    // Ownership is there right after the start, without a new purchase; "noads" shows that only
    // what was bought is restored.
    EXPECT_TRUE(again.store().owns("unlockcars"));
    EXPECT_FALSE(again.store().owns("noads"));
    // Buying it again hands it back without asking or charging.
    Result r;
    again.store().buyProduct("unlockcars", recordInto(r));
    // An owned product needs no overlay, but the answer still keeps to the rule that success comes
    // in a later frame, hence the frame before the check.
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
    // Only one request can wait at a time. The second is refused within the call and must not take
    // over the overlay or the callback of the first.
    run.store().buyProduct("coins500", recordInto(second));
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.status, StoreStatus::Fail);
    // The approval goes to the request still waiting. That `first` receives "noads" shows that the
    // refused "coins500" did not replace it.
    EXPECT_TRUE(run.store().approve());
    run.frames(1);
    ASSERT_TRUE(first.product);
    EXPECT_EQ(first.product->productName, "noads");
}

}  // namespace
