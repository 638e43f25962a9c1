/*
 * Holds the ad networks in three lists, one per ad kind, and draws their ads on three interface
 * objects that outlive scene changes: a banner strip, a full-screen overlay and a debug text.
 * Initialising builds the lists from the config, replays readiness settings that arrived early,
 * then creates the objects. A full-screen ad stores its callbacks and suspends the engine; closing
 * it in any of three ways goes through one routine that resumes the engine and queues those
 * callbacks. The per-frame tick delivers queued callbacks on a later frame, so callers are not
 * re-entered from inside their own request.
 */
#include "components/ads/AdMediation.h"

#include "components/ads/AdOverlay.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiLayout.h"

namespace sd::ads {

namespace {

constexpr const char* kConfigFile = "config/ads.json";

sd::SceneObject& uiObject(sd::Engine& engine, const char* name, sd::SceneObject* parent, const sd::UiRect& rect) {
    sd::SceneObject& o = engine.createObject(name, parent);
    // Only a root object gets the layer here; a child is left as createObject made it.
    if (!parent) o.setLayer(sd::kUiOverlayLayer);  // the ads' screens stay above every scene's interface
    o.addUiRect() = rect;
    return o;
}

// The click is bound by class and method name to the parent, so the parent must carry an AdOverlay
// and the string must match one of its callable methods. A wrong name still compiles.
sd::SceneObject& button(sd::Engine& engine, const char* name, const char* label, sd::SceneObject& parent,
                        float x, const char* method) {
    sd::UiRect r;
    r.anchor = {0.5f, 0.2f};
    r.offset = {x, 0};
    r.size = {180, 44};
    sd::SceneObject& b = uiObject(engine, name, &parent, r);
    b.addImage().colour = {0.2f, 0.2f, 0.25f, 0.95f};
    sd::Button& button = b.addButton();
    button.label = label;
    button.onClick.push_back({parent.ref(), AdOverlay::kClassName, method, {}, false});
    return b;
}

}  // namespace

AdMediation::AdMediation(sd::Engine& engine) : engine_(engine) {}
AdMediation::~AdMediation() = default;

std::vector<std::unique_ptr<AdNetwork>>& AdMediation::listOf(AdKind kind) {
    // Anything that is neither Banner nor Interstitial falls through to the rewarded list, so a
    // new kind would need its own case.
    return kind == AdKind::Banner ? banner_ : kind == AdKind::Interstitial ? interstitial_ : rewarded_;
}
const std::vector<std::unique_ptr<AdNetwork>>& AdMediation::listOf(AdKind kind) const {
    // Shares the one selection with the other overload, which only picks a member and changes
    // nothing; the result is const again on return.
    return const_cast<AdMediation*>(this)->listOf(kind);
}

void AdMediation::initialise() {
    // Tested here as well as in the overload, so that a repeated call does not read the config
    // file again.
    if (initialised_) return;
    AdsConfig config;
    loadAdsConfig(engine_.contentDir() / kConfigFile, config).log(engine_.log(), "ads", "no ad networks configured");
    initialise(config);
}

void AdMediation::initialise(const AdsConfig& config) {
    if (initialised_) return;
    // Must be set before the early overrides are replayed: until then setReady only queues, and
    // would append to earlyOverrides_ while the loop below walks it.
    initialised_ = true;
    config_ = config;
    startTime_ = engine_.time().realTimeExact();
    // Each list keeps the config's order, which ShowInterstitial uses as its order of preference.
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded})
        for (const NetworkEntry& e : config_.list(kind)) listOf(kind).push_back(std::make_unique<AdNetwork>(*this, kind, e));
    // An unknown network name can only be reported now, because setReady accepted it unchecked
    // when it was queued.
    for (const ReadyOverride& o : earlyOverrides_)
        if (!setReady(o.list, o.network, o.ready))
            engine_.log().warn(std::string("ads: the ") + adKindName(o.list) + " list has no network '" + o.network + "'");
    earlyOverrides_.clear();
    buildInterface();
    diagnostic("Ads initialised: " + std::to_string(banner_.size()) + " banner, " +
               std::to_string(interstitial_.size()) + " interstitial, " + std::to_string(rewarded_.size()) +
               " rewarded networks");
}

void AdMediation::buildInterface() {
    // The banner first: a full-screen ad, made after it, covers it.
    sd::UiRect strip;
    strip.anchor = {0.5f, 1.0f};
    strip.pivot = {0.5f, 1.0f};
    strip.size = {sd::kDesignWidth, 50};
    sd::SceneObject& banner = uiObject(engine_, "Ad Banner", nullptr, strip);
    banner.addImage().colour = {0.9f, 0.9f, 0.85f, 1};
    sd::UiRect bannerTextRect;
    bannerTextRect.stretch = true;
    sd::SceneObject& bannerText = uiObject(engine_, "Ad Banner Text", &banner, bannerTextRect);
    sd::Text& bt = bannerText.addText();
    bt.colour = {0.1f, 0.1f, 0.1f, 1};
    bt.fontSize = 22;
    bannerObject_ = banner.ref();
    bannerText_ = bannerText.ref();
    engine_.keepAcrossScenes(banner);
    banner.setActive(false);

    sd::UiRect full;
    full.stretch = true;
    sd::SceneObject& overlay = uiObject(engine_, "Ad Overlay", nullptr, full);
    overlay.addImage().colour = {0.05f, 0.05f, 0.08f, 1};  // opaque, as an ad covers the game
    overlay.add<AdOverlay>();
    sd::UiRect textRect;
    textRect.anchor = {0.5f, 0.6f};
    textRect.size = {700, 80};
    sd::SceneObject& text = uiObject(engine_, "Ad Overlay Text", &overlay, textRect);
    text.addText().fontSize = 36;
    // Close shares the middle of the row with the other two, so showFullScreen activates either it
    // or the pair. The pair's centres are 220 apart and each is 180 wide, which leaves a gap of
    // 40.
    closeButton_ = button(engine_, "Ad Close", "Close", overlay, 0, "Close").ref();
    watchButton_ = button(engine_, "Ad Watch", "Watch to the end", overlay, -110, "WatchToEnd").ref();
    skipButton_ = button(engine_, "Ad Skip", "Close early", overlay, 110, "CloseEarly").ref();
    overlay_ = overlay.ref();
    overlayText_ = text.ref();
    engine_.keepAcrossScenes(overlay);
    overlay.setActive(false);

    sd::UiRect debugRect;
    debugRect.anchor = {0, 0};
    debugRect.pivot = {0, 0};
    debugRect.offset = {8, 8};
    debugRect.size = {560, 120};
    sd::SceneObject& debug = uiObject(engine_, "Ads Debug Text", nullptr, debugRect);
    sd::Text& dt = debug.addText();
    dt.fontSize = 14;
    dt.align = sd::TextAlign::Left;
    dt.colour = {1, 1, 0.4f, 1};
    debugText_ = debug.ref();
    engine_.keepAcrossScenes(debug);
    debug.setActive(config_.debug);
}

// A missing key reads as 0, so ads are allowed until the key holds something else.
bool AdMediation::IsAdsAllowed() const { return engine_.prefs().getInt(kRemoveAdsKey, 0) == 0; }

std::size_t AdMediation::listSize(AdKind list) const { return listOf(list).size(); }

AdNetwork* AdMediation::entry(AdKind list, std::size_t index) {
    auto& l = listOf(list);
    if (index < l.size()) return l[index].get();
    engine_.log().warn(std::string("ads: the ") + adKindName(list) + " list has no entry " + std::to_string(index) +
                       " (" + std::to_string(l.size()) + " configured)");
    return nullptr;
}

AdNetwork* AdMediation::findNetwork(AdKind list, std::string_view name) {
    for (auto& n : listOf(list))
        if (n->name() == name) return n.get();
    return nullptr;
}

// The first available network in list order shows its ad. When ads are disallowed or no network is
// available, `closed` is dropped without being called, so a caller must not wait for it.
void AdMediation::ShowInterstitial(std::function<void(const std::string&)> closed) {
    if (!IsAdsAllowed()) return;
    for (auto& n : interstitial_)
        if (n->IsInterstitialAvailable()) {
            n->ShowInterstitial(std::move(closed));
            return;
        }
}

void AdMediation::HideBanners() {
    bannersHidden_ = true;
    bannerNetwork_.clear();
    if (sd::SceneObject* b = bannerObject_.get()) b->setActive(false);
}

void AdMediation::setDebug(bool on) {
    config_.debug = on;
    if (sd::SceneObject* d = debugText_.get()) d->setActive(on);
}

void AdMediation::ShowDebugText(const std::string& line) {
    debugLines_.push_back(line);
    // One line is added per call, so removing one is enough to hold the limit.
    if (debugLines_.size() > kDebugLinesKept) debugLines_.erase(debugLines_.begin());
    if (sd::SceneObject* d = debugText_.get()) {
        std::string all;
        for (const std::string& l : debugLines_) all += (all.empty() ? "" : "\n") + l;
        d->text()->text = all;
    }
}

void AdMediation::diagnostic(const std::string& line) {
    if (!config_.debug) return;
    engine_.log().info(line);
    ShowDebugText(line);
}

// Before initialisation, true means only that the setting was queued. Afterwards it means a name
// matched, and every entry with that name is changed.
bool AdMediation::setReady(AdKind list, const std::string& network, bool ready) {
    if (!initialised_) {
        earlyOverrides_.push_back({list, network, ready});
        return true;
    }
    bool found = false;
    for (auto& n : listOf(list))
        if (n->name() == network) {
            n->setReady(ready);
            found = true;
        }
    return found;
}

double AdMediation::secondsSinceStart() const { return engine_.time().realTimeExact() - startTime_; }

// There is one set of screen fields, so they describe a single open ad; finish clears them.
void AdMediation::showFullScreen(AdNetwork& network, std::function<void(const std::string&)> closed,
                                 std::function<void(bool)> completed) {
    const bool rewarded = network.list() == AdKind::Rewarded;
    screen_ = rewarded ? Screen::Rewarded : Screen::Interstitial;
    screenNetwork_ = network.name();
    closed_ = std::move(closed);
    completed_ = std::move(completed);
    engine_.journal().record(std::string("ad ") + adKindName(network.list()) + " " + network.name());
    if (sd::SceneObject* t = overlayText_.get())
        t->text()->text = network.name() + (rewarded ? " rewarded video" : " interstitial");
    if (sd::SceneObject* b = closeButton_.get()) b->setActive(!rewarded);
    if (sd::SceneObject* b = watchButton_.get()) b->setActive(rewarded);
    if (sd::SceneObject* b = skipButton_.get()) b->setActive(rewarded);
    if (sd::SceneObject* o = overlay_.get()) o->setActive(true);
    engine_.setSuspended(true);  // the game waits behind a full-screen ad
    diagnostic(network.name() + (rewarded ? " rewarded video shown" : " interstitial shown"));
}

void AdMediation::showBanner(AdNetwork& network, BannerPosition position, BannerType type,
                             std::function<void(bool)> result) {
    bannersHidden_ = false;
    bannerNetwork_ = network.name();
    engine_.journal().record("ad banner " + network.name());
    if (sd::SceneObject* b = bannerObject_.get()) {
        // A full-width strip at the top (or bottom) edge; the plain banner type is the 50-pixel strip.
        sd::UiRect* r = b->uiRect();
        r->anchor = {0.5f, position == BannerPosition::Top ? 1.0f : 0.0f};
        // With the pivot equal to the anchor, the strip grows inward from its edge: at y = 1 it
        // hangs down from the top, at y = 0 it rises from the bottom.
        r->pivot = r->anchor;
        r->size = {sd::kDesignWidth, type == BannerType::Banner ? 50.0f : 64.0f};
        b->setActive(true);
    }
    if (sd::SceneObject* t = bannerText_.get()) t->text()->text = network.name() + " banner";
    diagnostic(network.name() + " banner shown");
    // Queued rather than called, so the result arrives after this function has returned.
    if (result) later([result = std::move(result)] { result(true); });
}

void AdMediation::later(std::function<void()> callback) {
    pending_.push_back({engine_.time().frameCount(), std::move(callback)});
}

void AdMediation::finish(bool rewardEarned) {
    // Copied because the member is cleared below, while the closed callback needs the name on a
    // later frame.
    const std::string network = screenNetwork_;
    auto closed = std::move(closed_);
    auto completed = std::move(completed_);
    // A moved-from std::function has an unspecified state, so both members are emptied explicitly.
    closed_ = {};
    completed_ = {};
    screen_ = Screen::None;
    screenNetwork_.clear();
    if (sd::SceneObject* o = overlay_.get()) o->setActive(false);
    engine_.setSuspended(false);
    // Queued before the completion callback, and tick keeps that order: `closed` runs first, then
    // `completed` with the reward result.
    if (closed) later([closed = std::move(closed), network] { closed(network); });
    if (completed) later([completed = std::move(completed), rewardEarned] { completed(rewardEarned); });
}

// Ends either kind of full-screen ad; on a rewarded one it counts as no reward earned.
bool AdMediation::close() {
    if (screen_ == Screen::None) return false;
    finish(false);
    return true;
}

// The one path that reports a reward as earned; it does nothing unless a rewarded ad is open.
bool AdMediation::watchToEnd() {
    if (screen_ != Screen::Rewarded) return false;
    finish(true);
    return true;
}

bool AdMediation::closeEarly() {
    if (screen_ != Screen::Rewarded) return false;
    finish(false);
    return true;
}

void AdMediation::tick(sd::Engine& engine) {
    if (pending_.empty()) return;
    // Only callbacks queued before this frame began run now; the rest wait for the next frame.
    const std::uint64_t frame = engine.time().frameCount();
    std::vector<Pending> due, keep;
    // A callback queued in frame 10 is kept while the count is 10 and runs at the first tick that
    // sees 11 or more.
    for (Pending& p : pending_) (p.afterFrame < frame ? due : keep).push_back(std::move(p));
    // Put back before any callback runs, since a callback may show another ad and so append to
    // pending_, which must not be the vector being walked.
    pending_ = std::move(keep);
    for (Pending& p : due) p.call();
}

}  // namespace sd::ads
