// The windowed game with a spoiled font, sound or icon (under ASan, in SDL's off-screen window): each file
// that is missing, empty, truncated or random gives its clear error and the game plays on, without
// text or without that sound, instead of crashing in the font parser or the sound decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

#include "engine/core/Engine.h"
#include "engine/platform/Presenter.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

// Binary mode keeps the bytes exact. A file that cannot be opened gives an empty result, not an
// error.
Bytes readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text, the button's label and the speaker's clip give the engine reasons to use the fonts and
// the engine sound. The click is not named here; the frame loop below plays it.
const char* kScene = R"({ "scene": "Spoiled", "objects": [
  { "id": "bg", "name": "Background", "rect": { "stretch": true }, "image": { "colour": [0.1, 0.2, 0.3, 1] } },
  { "id": "title", "name": "Title", "parent": "#bg", "rect": { "stretch": true }, "text": { "text": "STUNT DRIVE", "fontSize": 48 } },
  { "id": "play", "name": "Play", "parent": "#bg", "rect": { "size": [220, 60] }, "button": { "label": "PLAY" } },
  { "id": "speaker", "name": "Speaker", "audio": { "clip": "sounds/engine.wav", "loop": true } } ] })";

struct Spoil {
    const char* what;
    std::function<std::optional<Bytes>(const Bytes& good)> bytes;  // none: the file is missing
    const char* reason;
};

// The optional separates two cases that look alike: no value leaves no file at all, while an empty
// vector leaves a file of length zero. The truncated case keeps the first third, so 9000 bytes
// become 3000.
const Spoil kSpoils[] = {
    {"missing", [](const Bytes&) { return std::optional<Bytes>(); }, "not found"},
    {"empty", [](const Bytes&) { return std::optional<Bytes>(Bytes()); }, "the file is empty"},
    {"truncated", [](const Bytes& g) { return std::optional<Bytes>(Bytes(g.begin(), g.begin() + long(g.size() / 3))); }, "damaged"},
    {"random bytes",
     [](const Bytes& g) {
         // The fixed seed gives the same bytes on every run, so a failure can be repeated.
         std::mt19937 rng(5);
         Bytes b(g.size());
         for (char& c : b) c = static_cast<char>(rng());
         return std::optional<Bytes>(b);
     },
     "damaged"},
};

// Each message stops just before the reason, which comes from the spoil. The sounds are logged by
// their relative name and so carry no {content} mark.
const struct {
    const char* file;     // under content/
    const char* message;  // how the log names it
} kAssets[] = {
    {"fonts/DejaVuSans.ttf", "font {content}/fonts/DejaVuSans.ttf could not be loaded: "},
    {"fonts/DejaVuSans-Bold.ttf", "font {content}/fonts/DejaVuSans-Bold.ttf could not be loaded: "},
    {"sounds/engine.wav", "sound sounds/engine.wav could not be loaded: "},
    {"sounds/click.wav", "sound sounds/click.wav could not be loaded: "},
    {"icons/hicolor/64x64/apps/stuntdrive.png", "window icon: image {content}/icons/hicolor/64x64/apps/stuntdrive.png could not be loaded: "},
};

TEST(WindowSpoiledAssets, EachGivesItsErrorAndTheGamePlaysOn) {
    // The final 0 keeps a driver already set in the environment, so the test can also be run on
    // another one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (const auto& asset : kAssets) {
        for (const Spoil& spoil : kSpoils) {
            SCOPED_TRACE(std::string(asset.file) + ", " + spoil.what);
            sd::test::TempDir dir;
            const fs::path content = dir.path() / "content";
            fs::create_directories(content);
            // Working on a copy leaves the source tree's files alone, and everything but the one
            // target stays good.
            for (const char* folder : {"fonts", "sounds", "icons"})
                fs::copy(fs::path(SD_SOURCE_DIR) / "content" / folder, content / folder, fs::copy_options::recursive);
            const fs::path target = content / asset.file;
            const auto bytes = spoil.bytes(readBytes(target));
            fs::remove(target);
            // The good bytes were read before the removal, which on its own makes the missing
            // case. The temporary stream closes at the end of this statement, so the file is
            // complete before the engine is built.
            if (bytes) std::ofstream(target, std::ios::binary).write(bytes->data(), std::streamsize(bytes->size()));

            sd::EngineOptions options;
            options.contentDir = content;
            sd::Engine engine(options);
            sd::WindowOptions window;
            window.vsync = false;
            window.icon = "icons/hicolor/64x64/apps/stuntdrive.png";
            auto presenter = sd::makeWindowPresenter(engine, window);
            // Skipping leaves the whole test, not just this combination.
            if (!presenter) GTEST_SKIP() << "no OpenGL 3.3 window on this machine";
            sd::SceneError error;
            ASSERT_TRUE(engine.loadSceneText(kScene, &error)) << error.describe();
            engine.findByName("Speaker")->audio()->play();  // the engine hum
            // Several full rounds of events, update and drawing are run, since a bad font or sound
            // may do its harm only when it is used. The click is asked for again in each round.
            for (int frame = 0; frame < 5; ++frame) {
                presenter->pollEvents(engine);
                engine.frame(1.0f / 60);
                presenter->present(engine);
                engine.findByName("Speaker")->audio()->playOneShot({"sounds/click.wav"});
            }
            std::string message = asset.message;
            // 9 is the length of {content}. The check is needed because replacing at npos would
            // throw for the messages without the mark.
            if (const auto at = message.find("{content}"); at != std::string::npos) message.replace(at, 9, content.string());
            // The lambda gathers the whole log, and it runs only when the check fails.
            EXPECT_TRUE(engine.log().contains(message + spoil.reason)) << [&] {
                std::string all;
                for (const std::string& l : engine.log().lines()) all += l + "\n";
                return all;
            }();
            EXPECT_EQ(engine.scenes().currentName(), "Spoiled") << "the game plays on";
        }
    }
}

}  // namespace
