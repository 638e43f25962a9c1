// The local game service: sign-in outcomes, submissions kept or dropped, and its two screens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "components/gameservices/GameServices.h"
#include "engine/core/Engine.h"
#include "tests/support/TempDir.h"

namespace {

using sd::comp::GameServices;
using sd::comp::GameServicesConfig;
using sd::comp::SettingsReport;
using sd::comp::GameServicesResult;

// One object is enough here: the tests look up only what the service itself puts into the scene.
constexpr const char* kTinyScene = R"({"scene":"T","objects":[{"id":"a","name":"A"}]})";

// One launch of the game for a test. With the default empty path the engine gets no data folder;
// the test on the stored profile passes a temporary one, and passes it again to a second run to
// read back what the first left.
struct ServicesRun {
    explicit ServicesRun(const std::filesystem::path& dir = {}) : engine(options(dir)) {
        EXPECT_TRUE(engine.loadSceneText(kTinyScene));
    }
    // Static because it runs in the constructor's initialiser list, before the engine exists.
    static sd::EngineOptions options(const std::filesystem::path& dir) {
        sd::EngineOptions o;
        o.dataDir = dir;
        return o;
    }
    GameServices& gs() { return engine.service<GameServices>(); }
    // Signs in with the given outcome and returns what the callback saw.
    bool signIn(bool outcome) {
        gs().setSignInOutcome(outcome);
        int calls = 0;
        // Starts as the opposite of the outcome asked for, so a callback that doesn't run also
        // gives the caller a wrong answer: for signIn(true) it stays false and the caller's own
        // check fails as well.
        bool seen = !outcome;
        gs().signIn([&](bool ok) {
            ++calls;
            seen = ok;
        });
        EXPECT_EQ(calls, 0);  // never within the request
        // The answer arrives in this frame. The lambda holds references to the two locals above,
        // so it has to run before this function returns.
        engine.frame(1.0f / 60);
        EXPECT_EQ(calls, 1);
        return seen;
    }
    // Texts of the screen's direct children in child order, so the title comes first and the rows
    // after it. Children without a text are left out and don't shift the meaning of an index.
    // Without an open screen the result is empty, so check its size before indexing.
    std::vector<std::string> screenLines() {
        std::vector<std::string> lines;
        sd::SceneObject* s = engine.findByName(GameServices::kScreenName);
        if (!s) return lines;
        for (int i = 0; i < s->childCount(); ++i)
            if (sd::SceneObject* c = s->child(i); c && c->text()) lines.push_back(c->text()->text);
        return lines;
    }
    sd::Engine engine;
};

TEST(GameServicesConfig, ShippedConfigurationKnowsTheGamesNames) {
    ServicesRun run;
    ASSERT_TRUE(run.signIn(true));
    // No frame runs between a submission and its check: the unlocked state changes within the
    // call, and only the callback waits for the next frame.
    for (const char* a : {"Level1", "Level5", "AllCarsUnlocked"}) {
        run.gs().submitAchievement(a);
        EXPECT_TRUE(run.gs().achievementUnlocked(a)) << a;
    }
    run.gs().submitScore(150, "Score");
    // An absent score compares as -1 and fails with a readable message, where reading an empty
    // optional would be undefined.
    EXPECT_EQ(run.gs().bestScore("Score").value_or(-1), 150);
    EXPECT_FALSE(run.engine.log().contains("error"));
}

// Each fault is one line naming the file, the key path and the value; the rest is read (here the
// leaderboard, which every case keeps).
TEST(GameServicesConfig, BadConfigurationNamesTheFieldAtFaultAndKeepsTheRest) {
    // Each json is an object left open on purpose, without its last brace. The loop appends the
    // leaderboards and closes it, so `{"signIn":"yes"` becomes a whole document with one fault of
    // its own.
    struct Case {
        const char* json;
        const char* line;
        std::size_t achievements;
    } cases[] = {
        {R"({"signIn":"yes")", "gameservices.json: field 'signIn': value \"yes\": expects true or false, got a string; the default is kept", 0},
        {R"({"achievements":{})", "gameservices.json: field 'achievements': value {}: expects an array, got an object; the default is kept", 0},
        {R"({"achievements":[{"name":"Level1"},{"name":"Level5","id":"5"}])", "gameservices.json: field 'achievements[0].id': missing; skipped", 1},
        {R"({"achievements":[{"name":"A","id":"1"},{"name":"A","id":"2"}])",
         "gameservices.json: field 'achievements': value \"A\": a name listed twice: the later entry; skipped", 1},
        {R"({"achievements":[{"name":"A","id":""}])", "gameservices.json: field 'achievements[0].id': value \"\": expects a text, got an empty one; skipped", 0},
    };
    for (const Case& c : cases) {
        // The second leaderboard has no name, so each case also carries this same second fault.
        // That shows the reader goes on after the first one.
        const std::string json = std::string(c.json) + R"(, "leaderboards":[{"name":"Score","id":"lb"},{"id":"x"}]})";
        SCOPED_TRACE(json);
        GameServicesConfig config;
        const SettingsReport report = sd::comp::parseGameServicesConfig(json, "gameservices.json", config);
        // Exactly these two lines in either order; a third complaint about the same value would
        // fail the case.
        EXPECT_THAT(report.lines(), ::testing::UnorderedElementsAre(
                                        c.line, "gameservices.json: field 'leaderboards[1].name': missing; skipped"));
        // For the name listed twice the count is 1: the first entry stays and the later one goes.
        EXPECT_EQ(config.achievements.size(), c.achievements);
        // Stops the test here if the list is empty, since the next line indexes into it.
        ASSERT_EQ(config.leaderboards.size(), 1u);
        EXPECT_EQ(config.leaderboards[0].title, "Score") << "a title left out is the name";
    }
}

TEST(GameServices, SignInOutcomeFollowsTheSettingForLaterAttempts) {
    ServicesRun run;
    EXPECT_FALSE(run.gs().signedIn());
    EXPECT_TRUE(run.signIn(true));
    EXPECT_TRUE(run.gs().signedIn());
    // A failed attempt also ends the sign-in that came before it, so signedIn() goes from true
    // back to false.
    EXPECT_FALSE(run.signIn(false));
    EXPECT_FALSE(run.gs().signedIn());
    EXPECT_TRUE(run.engine.journal().contains("signin success"));
    EXPECT_TRUE(run.engine.journal().contains("signin failed"));
}

TEST(GameServices, SubmissionsWhileSignedOutAreDroppedNotQueued) {
    ServicesRun run;
    ASSERT_FALSE(run.signIn(false));
    int calls = 0;
    // Starts at the value that must not come back, so the check below passes only if the callback
    // delivered NotLoggedIn.
    GameServicesResult seen = GameServicesResult::Success;
    run.gs().submitAchievement("Level1", [&](bool ok, GameServicesResult r) {
        ++calls;
        EXPECT_FALSE(ok);
        seen = r;
    });
    // Sent without a callback, which is allowed; its fate is checked through bestScore and the
    // journal.
    run.gs().submitScore(150, "Score");
    run.engine.frame(1.0f / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, GameServicesResult::NotLoggedIn);
    // Signing in later does not deliver what was dropped.
    ASSERT_TRUE(run.signIn(true));
    // One more frame after the sign-in, to give a submission wrongly held back the chance to show
    // up.
    run.engine.frame(1.0f / 60);
    EXPECT_FALSE(run.gs().achievementUnlocked("Level1"));
    EXPECT_FALSE(run.gs().bestScore("Score").has_value());
    // A dropped submission leaves no journal line either, so the journal lists what was accepted
    // and not what was tried.
    EXPECT_FALSE(run.engine.journal().contains("achievement Level1"));
    EXPECT_FALSE(run.engine.journal().contains("score Score 150"));
}

TEST(GameServices, ProfileKeepsAchievementsAndTheBestScoreAcrossLaunches) {
    sd::test::TempDir dir;
    {
        // The inner block ends the first engine before the second one opens the same folder.
        ServicesRun run(dir.path());
        ASSERT_TRUE(run.signIn(true));
        run.gs().submitAchievement("Level5");
        run.gs().submitScore(300, "Score");
        run.gs().submitScore(150, "Score");  // lower: the best stays
        EXPECT_TRUE(run.engine.journal().contains("achievement Level5"));
        EXPECT_TRUE(run.engine.journal().contains("score Score 300"));
        // The journal records the lower score too, although the stored best stays at 300.
        EXPECT_TRUE(run.engine.journal().contains("score Score 150"));
        run.engine.shutdown();
    }
    ServicesRun again(dir.path());
    // Read without signing in: what the profile holds can be asked for in a new run straight away.
    EXPECT_TRUE(again.gs().achievementUnlocked("Level5"));
    EXPECT_FALSE(again.gs().achievementUnlocked("Level1"));
    EXPECT_EQ(again.gs().bestScore("Score").value_or(-1), 300);
}

TEST(GameServices, RepeatedAndUnknownSubmissionsAreAnsweredAsSuch) {
    ServicesRun run;
    ASSERT_TRUE(run.signIn(true));
    std::vector<GameServicesResult> results;
    // Keeps a reference to results, which therefore has to live until the frame below has
    // delivered the answers.
    auto record = [&](bool, GameServicesResult r) { results.push_back(r); };
    run.gs().submitAchievement("Level1", record);
    run.gs().submitAchievement("Level1", record);
    run.gs().submitAchievement("NoSuchThing", record);
    run.gs().submitScore(10, "NoSuchBoard", record);
    run.engine.frame(1.0f / 60);
    // Four submissions give four answers in the order they were made. The repeat is told apart
    // from the first, and an unknown name gets the failure code of its own kind.
    EXPECT_EQ(results, (std::vector<GameServicesResult>{GameServicesResult::Success,
                                                       GameServicesResult::AchievementAlreadySubmitted,
                                                       GameServicesResult::AchievementSubmitFailed,
                                                       GameServicesResult::ScoreSubmitFailed}));
}

TEST(GameServices, AchievementsScreenShowsUnlockedStateAndOpensOnlySignedIn) {
    ServicesRun run;
    // Signed out, the request opens nothing.
    run.gs().showAchievements();
    EXPECT_FALSE(run.gs().screenShown());
    ASSERT_TRUE(run.signIn(true));
    run.gs().submitAchievement("Level1");
    run.gs().showAchievements();
    ASSERT_TRUE(run.gs().screenShown());
    const auto lines = run.screenLines();
    // The title and at least three achievements, so the indexing below stays in range.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Achievements");
    EXPECT_NE(lines[1].find("unlocked"), std::string::npos);  // Level1, in configuration order
    // "unlocked" contains "locked", so this check alone would also pass for an unlocked row; the
    // next one rules that out.
    EXPECT_NE(lines[2].find("locked"), std::string::npos);
    EXPECT_EQ(lines[2].find("unlocked"), std::string::npos);

    sd::SceneObject* close = run.engine.findByName("GameServicesClose");
    ASSERT_TRUE(close);
    ASSERT_TRUE(sd::pressButton(run.engine, *close));
    // The press is followed by a frame before the checks that the screen is closed and its object
    // gone from the scene.
    run.engine.frame(1.0f / 60);
    EXPECT_FALSE(run.gs().screenShown());
    EXPECT_FALSE(run.engine.findByName(GameServices::kScreenName));
}

TEST(GameServices, LeaderboardScreenShowsTheBestScore) {
    ServicesRun run;
    run.gs().showLeaderboard("Score");
    ASSERT_TRUE(run.gs().screenShown());
    // Unlike the achievements, a leaderboard opens while signed out and shows a prompt in place of
    // the score. at(1) throws if that row is absent.
    EXPECT_NE(run.screenLines().at(1).find("Sign in"), std::string::npos);
    ASSERT_TRUE(run.signIn(true));
    run.gs().submitScore(450, "Score");
    // The screen is still open from the first call, so this call has to replace the prompt with
    // the score.
    run.gs().showLeaderboard("Score");
    run.engine.frame(1.0f / 60);
    const auto lines = run.screenLines();
    ASSERT_GE(lines.size(), 2u);
    // The heading is the configured title, not the name "Score" that the calls use.
    EXPECT_EQ(lines[0], "Total score");
    EXPECT_NE(lines[1].find("450"), std::string::npos);
}

}  // namespace
