#pragma once
// The local game service: a player profile that signs in (the outcome comes from
// content/config/gameservices.json, and from the script command `signin yes|no` for the attempts
// after it), achievements and best leaderboard scores kept in the service's own save-store keys,
// and two screens (achievements, one leaderboard) shown as overlays.
//
// One per engine (engine.service<GameServices>()). Submissions while signed out are dropped (or
// answered NotLoggedIn when a callback is given); nothing is queued for later.
//
// Configuration file:
//   { "debug": false, "signIn": true, "player": "Player",
//     "achievements": [ { "name": "Level1", "id": "ach_level1", "title": "First finish" }, ... ],
//     "leaderboards": [ { "name": "Score", "id": "lb_score", "title": "Total score" } ] }
// "name" is the name the game submits by; "id" the platform identifier the entry is kept under.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "components/common/SettingsFile.h"
#include "components/gameservices/GameServicesResult.h"
#include "engine/core/Handle.h"
#include "engine/core/Services.h"

namespace sd::comp {

struct GameServicesEntry {
    std::string name;
    std::string id;
    std::string title;

    void describe(Fields& f) {
        f.required({"name", "id"});
        f.field("name", name);
        f.field("id", id);
        f.field("title", title);
    }
};

struct GameServicesConfig {
    bool debug = false;
    bool signIn = true;
    std::string player = "Player";
    std::vector<GameServicesEntry> achievements;
    std::vector<GameServicesEntry> leaderboards;

    void describe(Fields& f) {
        f.field("debug", debug);
        f.field("signIn", signIn);
        f.field("player", player);
        f.field("achievements", achievements);
        f.field("leaderboards", leaderboards);
    }
};
// Reads the configuration into `out` (components/common/SettingsFile.h): a bad entry is reported and
// the rest used; an entry whose name is listed twice is reported and left out; an entry without a
// title shows its name.
SettingsReport parseGameServicesConfig(const std::string& text, const std::string& label, GameServicesConfig& out);

using SignInCallback = std::function<void(bool success)>;
using SubmitCallback = std::function<void(bool success, GameServicesResult result)>;

class GameServices : public EngineService {
public:
    static constexpr const char* kScreenName = "GameServicesScreen";
    static constexpr const char* kDebugTextName = "GameServicesDebugText";

    explicit GameServices(Engine& engine);

    // Signs the player in; the outcome is reported once, in a later frame.
    void signIn(SignInCallback onResult);
    bool signedIn() const { return signedIn_; }
    // The outcome of the sign-in attempts from now on (`signin yes|no`).
    void setSignInOutcome(bool succeeds) { signInOutcome_ = succeeds; }

    // Unlocks the named achievement (journal "achievement NAME") while signed in.
    void submitAchievement(const std::string& name, SubmitCallback onResult = {});
    // Posts a score to the named leaderboard (journal "score NAME VALUE") while signed in; the
    // leaderboard keeps the best.
    void submitScore(std::int64_t score, const std::string& leaderboard, SubmitCallback onResult = {});

    // Screens, as overlays closed by their own button. The achievements screen opens only while
    // signed in; a leaderboard screen always opens (it asks to sign in when signed out).
    void showAchievements();
    void showLeaderboard(const std::string& leaderboard);
    void closeScreen();
    bool screenShown() const { return bool(screen_); }

    bool achievementUnlocked(const std::string& name) const;
    std::optional<std::int64_t> bestScore(const std::string& leaderboard) const;

    const GameServicesConfig& config() const { return *config_; }
    bool debug() const { return config_ && config_->debug; }
    void setDebug(bool on);
    void showDebugLine(const std::string& line);

    void tick(Engine& engine) override;

private:
    const GameServicesEntry* find(const std::vector<GameServicesEntry>& list, const std::string& name) const;
    void report(SubmitCallback cb, bool success, GameServicesResult result);
    SceneObject& openScreen(const std::string& title, const std::vector<std::string>& lines);

    Engine& engine_;
    std::optional<GameServicesConfig> config_;
    bool signedIn_ = false;
    bool signInOutcome_ = true;
    struct Report {
        std::uint64_t dueFrame;
        std::function<void()> deliver;
    };
    void later(std::function<void()> deliver);
    std::vector<Report> reports_;
    ObjectRef screen_;
    ObjectRef debugText_;
};

}  // namespace sd::comp
