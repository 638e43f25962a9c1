// The game gives the engine its name: the save store's folder and the variables that move it and
// the content elsewhere are the game's, not constants of the engine.
#include <gtest/gtest.h>

#include <fstream>

#include "app/GameRun.h"
#include "tests/support/EnvVar.h"
#include "tests/support/TempDir.h"

namespace {

TEST(GameIdentity, TheGamesVariablesPlaceTheStoreAndTheContent) {
    sd::test::TempDir data, content;
    std::filesystem::create_directories(content.path() / "scenes");
    std::ofstream(content.path() / "scenes" / "Elsewhere.json") << R"({"scene":"Elsewhere","objects":[]})";
    sd::test::EnvVar dataVar("STUNTDRIVE_DATA_DIR", data.path().c_str());
    sd::test::EnvVar contentVar("STUNTDRIVE_CONTENT_DIR", content.path().c_str());
    sd::test::EnvVar configHome("XDG_CONFIG_HOME", data.path().c_str());  // the player's settings stay untouched

    std::unique_ptr<sd::Engine> engine = sd::app::makeEngine(sd::app::Options{});
    EXPECT_EQ(engine->prefs().file().parent_path(), data.path());
    EXPECT_TRUE(engine->start("Elsewhere"));
    EXPECT_EQ(engine->options().app.title, "Stunt Drive");
    EXPECT_EQ(engine->options().app.name, "stuntdrive");

    sd::test::EnvVar xdg("XDG_DATA_HOME", data.path().c_str());
    sd::test::EnvVar noDataVar("STUNTDRIVE_DATA_DIR", nullptr);
    EXPECT_EQ(sd::app::makeEngine(sd::app::Options{})->prefs().file().parent_path(), data.path() / "stuntdrive")
        << "without the variable the store is the game's folder under XDG_DATA_HOME";
}

}  // namespace
