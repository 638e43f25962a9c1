/*
 * Decides when to ask the player for a rating, shows the pop-up and records the answer.
 * Constructing the service counts a launch; launches, custom events and the time since the first
 * launch, all in the save store, must reach the configured minimums before ShowRatePopup does
 * anything. The interface is built on first need, and its buttons lead through RatePopupPanel to
 * the answer that choose stores.
 */
#include "components/rating/RatePopup.h"

#include <charconv>
#include <chrono>

#include "components/rating/RatePopupPanel.h"
#include "components/rating/StoreLinks.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiLayout.h"

namespace sd::rating {

namespace {

constexpr const char* kConfigFile = "config/rating.json";

RatingConfig configFromFile(sd::Engine& engine) {
    RatingConfig c;
    const sd::comp::SettingsReport report = sd::comp::readSettingsFile(engine.contentDir() / kConfigFile, c);
    report.log(engine.log(), "rating", "the rate pop-up is off");
    // Without a readable file the default thresholds might let the pop-up appear, so the launch
    // minimum is raised to 1,073,741,824.
    if (!report.readable()) c.minLaunches = 1 << 30;  // never met
    return c;
}

std::int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

RatePopup::RatePopup(sd::Engine& engine) : RatePopup(engine, configFromFile(engine)) {}

// The other constructor delegates here, so a launch is counted once whichever is used. The clock
// members are set before countLaunch, which may call now().
RatePopup::RatePopup(sd::Engine& engine, const RatingConfig& config)
    : engine_(engine), config_(config), startClock_(systemSeconds()), startRealTime_(engine.time().realTimeExact()) {
    countLaunch();
}

std::int64_t RatePopup::now() const {
    return startClock_ + std::int64_t(engine_.time().realTimeExact() - startRealTime_);
}

void RatePopup::countLaunch() {
    sd::Prefs& p = engine_.prefs();
    p.setInt(kLaunchesKey, sd::math::addSaturated(p.getInt(kLaunchesKey), 1));
    // Written only while there is no value, so later launches keep the original time that minHours
    // is measured from.
    if (p.getString(kFirstLaunchKey).empty()) p.setString(kFirstLaunchKey, std::to_string(now()));
}

// All conditions must hold together, and an earlier Rate or Never answer overrules the rest.
bool RatePopup::conditionsMet() const {
    const sd::Prefs& p = engine_.prefs();
    if (p.getInt(kNeverKey) != 0) return false;
    if (p.getInt(kLaunchesKey) < config_.minLaunches) return false;
    if (p.getInt(kCustomEventsKey) < config_.minCustomEvents) return false;
    const std::string first = p.getString(kFirstLaunchKey);
    std::int64_t firstLaunch = 0;
    auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), firstLaunch);
    if (ec != std::errc() || end != first.data() + first.size()) firstLaunch = now();  // unreadable: count from now
    // With minHours at 24, the first launch must lie at least 86400 seconds back. An unreadable
    // time gives a difference of about 0, which fails any minimum above zero.
    return double(now() - firstLaunch) >= config_.minHours * 3600.0;
}

// When the pop-up is not shown, `closed` is dropped without being called, so a caller must not
// wait for it.
void RatePopup::ShowRatePopup(std::function<void(RateChoice)> closed) {
    if (showing_ || shownThisRun_ || !conditionsMet()) return;
    showing_ = true;
    shownThisRun_ = true;
    closed_ = std::move(closed);
    if (!popup_) buildInterface();
    if (sd::SceneObject* o = popup_.get()) o->setActive(true);
    engine_.journal().record("rate-popup");
}

void RatePopup::IncreaseCustomEvents() {
    sd::Prefs& p = engine_.prefs();
    p.setInt(kCustomEventsKey, sd::math::addSaturated(p.getInt(kCustomEventsKey), 1));
}

// Once an answer is taken showing_ is false, so a second click has no effect.
void RatePopup::choose(RateChoice choice) {
    if (!showing_) return;
    showing_ = false;
    if (sd::SceneObject* o = popup_.get()) o->setActive(false);
    sd::Prefs& p = engine_.prefs();
    switch (choice) {
        case RateChoice::Rate:
            // Set before the store page opens: a player who chose to rate is not asked again, the
            // same as after Never.
            p.setInt(kNeverKey, 1);
            engine_.service<StoreLinks>().open(engine_.service<StoreLinks>().storePage());
            break;
        case RateChoice::Later:
            // Both counts start over while the first-launch time stays. With minLaunches at 5, the
            // pop-up needs five more launches, and the custom events again, before it can return.
            p.setInt(kLaunchesKey, 0);
            p.setInt(kCustomEventsKey, 0);
            break;
        case RateChoice::Never: p.setInt(kNeverKey, 1); break;
    }
    // Moved to a local first, so the function being run is not the member. A moved-from
    // std::function has no specified content, hence the explicit clearing afterwards.
    if (auto closed = std::move(closed_)) closed(choice);
    closed_ = {};
}

void RatePopup::buildInterface() {
    // A shade over the whole screen, dimming the game under it, and the pop-up's box on it.
    sd::SceneObject& popup = engine_.createObject("Rate Popup");
    popup.setLayer(sd::kUiOverlayLayer);  // above every scene's own interface
    popup.addUiRect().stretch = true;
    // Three quarters opaque, so the game stays faintly visible around the box.
    popup.addImage().colour = {0, 0, 0, 0.75f};
    popup.add<RatePopupPanel>();

    sd::SceneObject& box = engine_.createObject("Rate Popup Box", &popup);
    box.addUiRect().size = {460, 220};
    sd::Image& face = box.addImage();
    face.colour = {0.1f, 0.12f, 0.18f, 1};
    face.radius = 14;

    sd::SceneObject& text = engine_.createObject("Rate Popup Text", &box);
    sd::UiRect& tr = text.addUiRect();
    tr.anchor = {0.5f, 0.66f};
    tr.size = {420, 110};
    sd::Text& t = text.addText();
    t.text = config_.title + "\n" + config_.message;
    t.fontSize = 20;

    struct B {
        const char* name;
        const std::string* label;
        const char* method;
        float x;
    };
    // Centres 145 apart and buttons 135 wide leave gaps of 10, and the row takes 425 of the box's
    // 460. The labels are pointers into config_, used only while this function runs.
    const B buttons[] = {{"Rate Popup Rate", &config_.rate, "Rate", -145},
                         {"Rate Popup Later", &config_.later, "Later", 0},
                         {"Rate Popup Never", &config_.never, "Never", 145}};
    for (const B& b : buttons) {
        sd::SceneObject& o = engine_.createObject(b.name, &box);
        sd::UiRect& br = o.addUiRect();
        br.anchor = {0.5f, 0.18f};
        br.offset = {b.x, 0};
        br.size = {135, 44};
        // Rating, the choice the pop-up is for, stands out.
        o.addImage().colour = b.method == std::string("Rate") ? sd::Colour{0.1f, 0.6f, 0.3f, 1} : sd::Colour{0.25f, 0.3f, 0.45f, 1};
        sd::Button& button = o.addButton();
        button.label = *b.label;
        // The target is the outer pop-up object, not the box, because that is where RatePopupPanel
        // was added. The method names in the table must match those the panel registers.
        button.onClick.push_back({popup.ref(), RatePopupPanel::kClassName, b.method, {}, false});
    }
    // Keeps the pop-up through a scene change, so popup_ still leads to it and an open question
    // can be answered in the next scene.
    engine_.keepAcrossScenes(popup);
    popup_ = popup.ref();
}

}  // namespace sd::rating
