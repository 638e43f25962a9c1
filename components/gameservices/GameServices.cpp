/*
 * Keeps a local player's sign-in state, unlocked achievements and best scores, and shows them as
 * overlay screens. A submission checks the sign-in first, then looks the name up in the
 * configuration, writes to the save store at once and queues its answer. Sign-in outcomes and
 * submission answers share one queue, reports_, which tick empties in a later frame, so a callback
 * never runs inside the call that asked for it. The screens read the same configuration and save
 * store, and screen_ tracks the one that is open.
 */
#include "components/gameservices/GameServices.h"
#include "components/common/DebugText.h"
#include "engine/core/Engine.h"
#include "engine/core/TextFile.h"

#include <charconv>


#include "components/gameservices/GameServicesScreen.h"
#include "engine/ui/UiLayout.h"

namespace sd::comp {

namespace {


// Save-store keys are built from an entry's id, not its name: "ach_level1" is kept under
// "gameservices.achievement.ach_level1". A name can change in the configuration without losing
// progress, while a changed id starts afresh.
std::string achievementKey(const std::string& id) { return "gameservices.achievement." + id; }
std::string scoreKey(const std::string& id) { return "gameservices.score." + id; }

// What the binder cannot see: a name listed twice in one list (the later entry is left out) and a
// title left out.
void settle(const char* list, std::vector<GameServicesEntry>& entries, SettingsReport& report) {
    dropRepeatedNames(entries, [](const GameServicesEntry& e) { return e.name; }, list, report);
    for (GameServicesEntry& e : entries)
        if (e.title.empty()) e.title = e.name;
}

}  // namespace

SettingsReport parseGameServicesConfig(const std::string& text, const std::string& label, GameServicesConfig& out) {
    // Clears what an earlier parse left in `out`, so a field missing from the text gets its
    // default and not an old value.
    out = GameServicesConfig{};
    SettingsReport report = readSettings(text, label, out);
    settle("achievements", out.achievements, report);
    settle("leaderboards", out.leaderboards, report);
    return report;
}

GameServices::GameServices(Engine& engine) : engine_(engine) {
    const auto file = engine.contentDir() / "config" / "gameservices.json";
    std::string text, error;
    // Filled before the file is read, because the other methods dereference config_ without
    // checking it. When reading fails, the defaults stay: empty lists and a sign-in that succeeds.
    config_ = GameServicesConfig{};
    if (!readTextFile(file, text, error)) {
        // No achievements or leaderboards: every submission fails.
        engine.log().error("game services: " + error + "; no achievements or leaderboards");
    } else {
        parseGameServicesConfig(text, file.string(), *config_)
            .log(engine.log(), "game services", "no achievements or leaderboards");
    }
    // The configured outcome is just the starting value; setSignInOutcome replaces it for later
    // attempts.
    signInOutcome_ = config_->signIn;
}

// The outcome is read at delivery, not at the request, so a setSignInOutcome call in between still
// counts. Until then signedIn_ keeps its old value, and a failed attempt signs out a player who
// was signed in.
void GameServices::signIn(SignInCallback onResult) {
    later([this, onResult = std::move(onResult)] {
        signedIn_ = signInOutcome_;
        engine_.journal().record(std::string("signin ") + (signedIn_ ? "success" : "failed"));
        if (onResult) onResult(signedIn_);
    });
}

// A request made in frame 10 is due from frame 11 on, even if tick still runs in frame 10.
void GameServices::later(std::function<void()> deliver) {
    reports_.push_back({engine_.time().frameCount() + 1, std::move(deliver)});
}

// The pointer leads into the configuration's own list, so use it at once and don't keep it over a
// change to that list. Null means the name is not listed.
const GameServicesEntry* GameServices::find(const std::vector<GameServicesEntry>& list, const std::string& name) const {
    for (const GameServicesEntry& e : list)
        if (e.name == name) return &e;
    return nullptr;
}

// Without a callback nothing is queued. The callback moves into the queued function, so the caller
// needn't keep it alive.
void GameServices::report(SubmitCallback cb, bool success, GameServicesResult result) {
    if (cb) later([cb = std::move(cb), success, result] { cb(success, result); });
}

// Signed out wins over an unknown name: that case answers NotLoggedIn and logs no warning.
// Submitting an achievement again is still a success, told apart by its result value.
void GameServices::submitAchievement(const std::string& name, SubmitCallback onResult) {
    if (!signedIn_) return report(std::move(onResult), false, GameServicesResult::NotLoggedIn);
    const GameServicesEntry* a = find(config_->achievements, name);
    if (!a) {
        engine_.log().warn("game services: no achievement named '" + name + "'");
        return report(std::move(onResult), false, GameServicesResult::AchievementSubmitFailed);
    }
    engine_.journal().record("achievement " + name);
    // Has to be read before the key is set below, or every submission would look like a repeat.
    const bool already = achievementUnlocked(name);
    engine_.prefs().setInt(achievementKey(a->id), 1);
    report(std::move(onResult), true,
           already ? GameServicesResult::AchievementAlreadySubmitted : GameServicesResult::Success);
}

void GameServices::submitScore(std::int64_t score, const std::string& leaderboard, SubmitCallback onResult) {
    if (!signedIn_) return report(std::move(onResult), false, GameServicesResult::NotLoggedIn);
    const GameServicesEntry* l = find(config_->leaderboards, leaderboard);
    if (!l) {
        engine_.log().warn("game services: no leaderboard named '" + leaderboard + "'");
        return report(std::move(onResult), false, GameServicesResult::ScoreSubmitFailed);
    }
    engine_.journal().record("score " + leaderboard + " " + std::to_string(score));
    const auto best = bestScore(leaderboard);
    // Higher is better, and an equal score writes nothing. With a best of 500, posting 300 leaves
    // 500 in place and still answers Success. A stored best that cannot be parsed counts as none,
    // so the next score replaces it.
    if (!best || score > *best) engine_.prefs().setString(scoreKey(l->id), std::to_string(score));
    report(std::move(onResult), true, GameServicesResult::Success);
}

// Needs no sign-in. An unknown name reads as locked.
bool GameServices::achievementUnlocked(const std::string& name) const {
    const GameServicesEntry* a = find(config_->achievements, name);
    return a && engine_.prefs().getInt(achievementKey(a->id)) == 1;
}

std::optional<std::int64_t> GameServices::bestScore(const std::string& leaderboard) const {
    const GameServicesEntry* l = find(config_->leaderboards, leaderboard);
    if (!l) return std::nullopt;
    const std::string text = engine_.prefs().getString(scoreKey(l->id));
    std::int64_t v = 0;
    // The whole text must be one number that fits 64 bits: "120" gives 120, while "120x" gives no
    // score. Returning nullopt keeps "never posted" apart from a real best of 0.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

void GameServices::showAchievements() {
    if (!signedIn_) return;
    std::vector<std::string> lines;
    for (const GameServicesEntry& a : config_->achievements)
        lines.push_back(a.title + (achievementUnlocked(a.name) ? "  -  unlocked" : "  -  locked"));
    openScreen("Achievements", lines);
}

void GameServices::showLeaderboard(const std::string& leaderboard) {
    const GameServicesEntry* l = find(config_->leaderboards, leaderboard);
    if (!l) {
        engine_.log().warn("game services: no leaderboard named '" + leaderboard + "'");
        return;
    }
    std::vector<std::string> lines;
    if (!signedIn_) {
        lines.push_back("Sign in to see the leaderboard");
    } else {
        const auto best = bestScore(leaderboard);
        // The board has a single row, the local player's, with a dash until a score has been
        // posted.
        lines.push_back("1.  " + config_->player + "  " + (best ? std::to_string(*best) : std::string("-")));
    }
    openScreen(l->title, lines);
}

SceneObject& GameServices::openScreen(const std::string& title, const std::vector<std::string>& lines) {
    // At most one screen exists at a time, so opening the leaderboard replaces an open
    // achievements screen.
    closeScreen();
    SceneObject& root = engine_.createObject(kScreenName);
    root.setLayer(kUiOverlayLayer);
    root.addUiRect().stretch = true;
    root.addImage().colour = {0.05f, 0.07f, 0.12f, 1};  // opaque: nothing of the menu shows through
    root.add<GameServicesScreen>();

    auto text = [&](const std::string& name, const std::string& s, float y, float size) {
        SceneObject& o = engine_.createObject(name, &root);
        UiRect& r = o.addUiRect();
        r.anchor = {0.5f, y};
        r.size = {700, size + 10};
        Text& t = o.addText();
        t.text = s;
        t.fontSize = size;
    };
    text("GameServicesTitle", title, 0.88f, 32);
    // Each line sits 0.09 of the height below the one before: the first at 0.74, the third at 0.74
    // - 0.18 = 0.56.
    for (std::size_t i = 0; i < lines.size(); ++i)
        text("GameServicesLine" + std::to_string(i + 1), lines[i], 0.74f - 0.09f * float(i), 22);

    SceneObject& close = engine_.createObject("GameServicesClose", &root);
    UiRect& r = close.addUiRect();
    r.anchor = {0.5f, 0.1f};
    r.size = {160, 48};
    close.addImage().colour = {0.25f, 0.45f, 0.8f, 1};
    Button& b = close.addButton();
    b.label = "Close";
    // The button finds its handler by class and method name on the root object, so "Close" must
    // match the name GameServicesScreen registers, and the behaviour must be on the root.
    b.onClick.push_back(MethodBinding{root.ref(), GameServicesScreen::kClassName, "Close", {}, false});

    engine_.keepAcrossScenes(root);
    screen_ = root.ref();
    return root;
}

// May be called with no screen open. Clearing the reference is what makes screenShown() answer
// false from here on.
void GameServices::closeScreen() {
    if (SceneObject* o = screen_.get()) engine_.destroy(*o);
    screen_ = ObjectRef();
}

void GameServices::setDebug(bool on) { config_->debug = on; }

void GameServices::showDebugLine(const std::string& line) {
    if (!debug()) return;
    comp::debugText(engine_, debugText_, kDebugTextName, {0.5f, 0.1f}, {0.6f, 1, 0.6f, 1}).text = line;
}

void GameServices::tick(Engine& engine) {
    // Answers come at the tick of the frame after the request at the earliest, never within it.
    const std::uint64_t frame = engine.time().frameCount();
    // Due reports leave the queue before any of them runs, because a callback may submit again and
    // so add to reports_, which would invalidate the iterator. Such a new request is due a frame
    // later and waits for another tick. Answers run in the order they were requested.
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

}  // namespace sd::comp
