// The script runner: exit statuses, messages naming the line, words and names, frames, and commands
// added from outside the runner.
#include <gtest/gtest.h>

#include <sstream>

#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Engine.h"
#include "tests/support/TempDir.h"

namespace {

// The status starts at -1, which no test here expects, so a result that was never filled in cannot
// pass for a good run.
struct ScriptRun {
    int status = -1;
    std::string out, err;
};

// Each call builds its own engine and runner, so the scene and the held keys of one script do not
// carry over to the next. Commands added with addScriptCommand belong to no runner and stay
// available to later calls.
ScriptRun runScript(const std::string& text, float frameTime = 1.0f / 60) {
    sd::Engine engine;
    sd::app::Options options;
    options.frameTime = frameTime;
    sd::app::ScriptRunner runner(engine, options, nullptr);
    std::istringstream in(text);
    std::ostringstream out, err;
    ScriptRun r;
    r.status = runner.run(in, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

TEST(ScriptRunner, ExitStatusAndTheLineNamed) {
    struct Case {
        const char* script;
        int status;
        const char* err;  // start of the message, "" for none
    };
    // The status tells the kinds of ending apart: 0 when the script ran through, 1 when an expect
    // did not hold, 2 when a command is unknown, badly written or cannot be done. Lines count from
    // 1. 3000000000 is refused because a signed 32-bit integer ends at 2147483647, and the last
    // row shows that nothing after quit is run.
    const Case cases[] = {
        {"scene\nadvance 1\n", 0, ""},
        {"# only a comment\n\n   \n", 0, ""},
        {"expect scene Splash\nexpect scene Main Menu\nscene\n", 1, "script line 2: expected scene Main Menu, but the scene is Splash"},
        {"get A\nexpect A 3\n", 1, "script line 2: expected A=3, but A is absent"},
        {"set A int 3\nexpect A 4\n", 1, "script line 2: expected A=4, but A=3"},
        {"scene\nfly away\n", 2, "script line 2: unknown command 'fly'"},
        {"advance soon\n", 2, "script line 1: advance takes seconds"},
        {"frames -1\n", 2, "script line 1: frames takes a count"},
        {"set A integer 3\n", 2, "script line 1: set takes KEY int|float|string VALUE, not type 'integer'"},
        {"set A int 3000000000\n", 2, "script line 1: not a 32-bit integer"},
        {"call Nobody.ScriptRun\n", 2, "script line 1: unknown class 'Nobody'"},
        {"call AdsManager.ShowRewardedVideo\n", 2, "script line 1: no active AdsManager"},
        {"call SplashController.Explode\n", 2, "script line 1: SplashController.Explode: "},
        {"press Nothing Here\n", 2, "script line 1: no active object named 'Nothing Here'"},
        {"press Splash Title\n", 2, "script line 1: object 'Splash Title' has no button"},
        {"text Splash\n", 2, "script line 1: object 'Splash' shows no text"},
        {"load No Such Scene\n", 2, "script line 1: cannot load scene 'No Such Scene'"},
        {"ads close\n", 2, "script line 1: no ad is on screen"},
        {"record save mix.wav\n", 2, "script line 1: no recording: record start first"},
        {"record\n", 2, "script line 1: record takes start or save FILE"},
        {"sounds now\n", 2, "script line 1: sounds takes nothing"},
        {"quit\nfly away\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptRun r = runScript(c.script);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Searching backwards from position 0 can match only at the start, so this compares the
        // beginning and leaves the rest of the message free. No message needs a branch of its own:
        // an empty prefix would match whatever was printed.
        if (*c.err)
            EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        else
            EXPECT_EQ(r.err, "");
    }
}

TEST(ScriptRunner, PrintsWhatEachCommandReads) {
    const ScriptRun r = runScript(
        "scene\n"
        "text Splash Title\n"
        "active Splash Backdrop\n"
        "set Coins int 12\n"
        "get Coins\n"
        "set Ratio float 0.1\n"
        "get Ratio\n"
        "set Name string two words  # a comment\n"
        "get Name\n"
        "get Missing\n"
        "journal\n"
        "journal\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole output is compared, so set must print nothing and a missing key must be reported
    // without failing the script. Two journal commands give one line, since the second has nothing
    // new to show. The stored name loses the comment and also the blanks before it.
    EXPECT_EQ(r.out,
              "scene Splash\n"
              "\"STUNT DRIVE\"\n"
              "Splash Backdrop active\n"
              "Coins=12\n"
              "Ratio=0.1\n"
              "Name=two words\n"
              "Missing absent\n"
              "load Splash sync\n");
}

// The game listened to: the voices playing (the chosen vehicle's engine waiting at the start), and
// the mix of the frames run while recording, written as a WAV of exactly that long.
TEST(ScriptRunner, SoundsAndTheRecordedMix) {
    sd::test::TempDir dir;
    const std::string wav = (dir.path() / "drive.wav").string();
    // The 30 frames take half a second of game time before record start, so they must not show up
    // in the length of the file.
    const ScriptRun r = runScript("set Vehicle int 6\nset Level int 1\nload GamePlay\nframes 30\nsounds\nrecord start\n"
                                  "advance 1.5\nrecord save " + wav + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the start of the first line is fixed; the volume that follows may vary.
    EXPECT_EQ(r.out.rfind("voice sounds/engine_heavy.wav volume ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" loop\n"), std::string::npos) << r.out;
    sd::PcmClip mix;
    std::string error;
    ASSERT_TRUE(sd::readWav(wav, mix, error)) << error;
    EXPECT_EQ(mix.rate, 44100);
    // 1.5 s at 44100 samples a second is 66150. Had the 30 earlier frames been recorded too, it
    // would be 88200.
    EXPECT_EQ(mix.samples.size(), 66150u);
}

// advance runs whole frames of the frame time until the seconds have passed; commands before the
// first advance run before the first frame.
TEST(ScriptRunner, AdvanceAndFramesStepTheRealGame) {
    struct Case {
        // The frame time sets how many frames a script's seconds take: 2 s is 4 frames of 0.5 s,
        // but 120 of 1/60 s.
        float frameTime;
        const char* script;
        const char* scene;
    };
    // The first two rows close in on the change of scene: at 60 frames a second it comes after
    // about 204 frames (3.4 s) and no later than about 216 (3.6 s).
    const Case cases[] = {
        {1.0f / 60, "advance 3.4\nscene\n", "scene Splash\n"},
        {1.0f / 60, "advance 3.6\nscene\n", "scene Main Menu\n"},
        // Half-second frames: the wait ends in frame 8 (4 s), the asynchronous load swaps in frame 10.
        {0.5f, "frames 9\nscene\n", "scene Splash\n"},
        {0.5f, "frames 10\nscene\n", "scene Main Menu\n"},
        // A call before the first frame runs before it: the load is already under way.
        {1.0f / 60, "call SplashController.LoadSplash\nframes 3\nscene\n", "scene Main Menu\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptRun r = runScript(c.script, c.frameTime);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.scene);
    }
}

TEST(ScriptRunner, KeysReachTheInput) {
    // Static, because the registered command outlives this test's scope, and a lambda without
    // captures can still write to it.
    static bool held = false;
    sd::app::addScriptCommand("test-held", "test-held NAME", [](sd::app::ScriptContext& ctx, const sd::app::ScriptLine& l) {
        // rest(1) is all the text after the command's own name, so a key name made of several
        // words would arrive whole.
        held = ctx.engine().input().key(l.rest(1));
        return sd::app::ScriptResult::Ok;
    });
    EXPECT_EQ(runScript("key down Escape\ntest-held Escape\n").status, 0);
    EXPECT_TRUE(held);
    // held is still true from the run before, so it turns false only if this script's command
    // really ran and saw the key released.
    EXPECT_EQ(runScript("key down Escape\nkey up Escape\ntest-held Escape\n").status, 0);
    EXPECT_FALSE(held);
    EXPECT_EQ(runScript("key sideways Escape\n").status, 2);
}

// A module adds a command of its own without touching the runner.
TEST(ScriptRunner, CommandsRegisteredFromOutside) {
    ASSERT_TRUE(sd::app::addScriptCommand(
        "test-signin", "test-signin yes|no", [](sd::app::ScriptContext& ctx, const sd::app::ScriptLine& l) {
            // words counts the command's own name, so one argument makes two words. The size is
            // tested first, which keeps words[1] from being read when the argument is missing.
            if (l.words.size() != 2 || (l.words[1] != "yes" && l.words[1] != "no"))
                return ctx.bad("test-signin takes yes or no");
            ctx.print("signed in: " + l.words[1]);
            return sd::app::ScriptResult::Ok;
        }));
    EXPECT_FALSE(sd::app::addScriptCommand("advance", "", {})) << "a built-in name cannot be taken";
    const ScriptRun ok = runScript("test-signin yes\n");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "signed in: yes\n");
    const ScriptRun bad = runScript("scene\ntest-signin maybe\n");
    EXPECT_EQ(bad.status, 2);
    // The command supplies only the bare text; the line number in front and the line break after
    // it are added for it, as the break is for print.
    EXPECT_EQ(bad.err, "script line 2: test-signin takes yes or no\n");
}

TEST(ScriptRunner, LineWordsAndRest) {
    // The \r stands for a script saved with Windows line ends; it must not stick to the last word.
    const auto l = sd::app::parseScriptLine("  press   Play  Button   # go\r", 4);
    EXPECT_EQ(l.number, 4);
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // between its arguments.
    EXPECT_EQ(l.words, (std::vector<std::string>{"press", "Play", "Button"}));
    // words splits at runs of blanks, while rest keeps the double space inside the name as it was
    // typed.
    EXPECT_EQ(l.rest(1), "Play  Button");
    // A # inside a word or between quotes is ordinary text. Here only the last one starts a
    // comment, and rest(3) skips set, K and string.
    EXPECT_EQ(sd::app::parseScriptLine("set K string a#b \"c # d\" # e", 1).rest(3), "a#b \"c # d\"");
    EXPECT_TRUE(sd::app::parseScriptLine("# all comment", 1).words.empty());
}

}  // namespace
