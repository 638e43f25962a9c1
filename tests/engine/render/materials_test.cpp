// The materials file: the game's own loads cleanly with every texture it names on disk and every
// terrain style the levels use; bad entries are each one clear line and left out or defaulted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Materials.h"

namespace sd {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(SD_SOURCE_DIR) / "content";

TEST(Materials, TheGamesFileLoadsWithEveryTextureAndTerrainStyle) {
    MaterialLibrary library;
    std::vector<std::string> problems;
    library.load(kContent / MaterialLibrary::kFile, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    for (const Material& m : library.all()) {
        for (const std::string* texture : {&m.albedo, &m.normal})
            if (!texture->empty()) EXPECT_TRUE(fs::exists(kContent / *texture)) << m.name << ": " << *texture;
        EXPECT_GT(m.size, 0) << m.name;
    }
    // What the world's levels and the cars' parts name.
    for (const char* name : {"grass", "dirt", "sand", "rock", "snow", "asphalt", "road", "concrete", "metal", "wood", "crate",
                             "container", "kerb", "hazard", "checker", "water", "car-paint", "car-glass", "car-chrome",
                             "car-rubber", "car-trim", "car-livery", "car-lamp-front", "car-lamp-rear"})
        EXPECT_NE(library.find(name), nullptr) << name;
    for (const char* style : {"meadow", "desert", "snow", "quarry", "city", "cliff", "junkyard", "stadium"}) {
        const Material* t = library.find(std::string("terrain_") + style);
        ASSERT_NE(t, nullptr) << style;
        EXPECT_TRUE(t->isTerrain());
        EXPECT_FALSE(t->terrain.steep.empty()) << style << ": no layer for slopes";
    }
}

TEST(Materials, BadEntriesAreNamedAndLeftOutOrDefaulted) {
    struct Case {
        const char* entry;      // one material, as the file writes it
        const char* problem;    // what the one problem line says
        bool kept;              // the material is still in the library
    };
    const Case cases[] = {
        {R"({"name": "a", "roughness": 7})", "materials[1].roughness", true},
        {R"({"name": "a", "albedo": "../../etc/passwd"})", "materials[1].albedo", true},
        {R"({"name": "plain"})", "listed twice", false},  // the second "plain"
        {R"({"albedo": "textures/grass.png"})", "name", false},
        {R"({"name": "t", "terrain": {"low": "nothing"}})", "no such material", false},
        {R"({"name": "t", "terrain": {"low": "plain", "steep": "t"}})", "is a terrain itself", true},
        {R"({"name": "t", "terrain": {"steep": "plain"}})", "needs its low layer", false},
    };
    for (const Case& c : cases) {
        MaterialLibrary library;
        std::vector<std::string> problems;
        const std::string text = std::string(R"({"materials": [{"name": "plain"}, )") + c.entry + "]}";
        library.loadText(text, "materials.json", problems);
        ASSERT_FALSE(problems.empty()) << c.entry;
        bool named = false;
        for (const std::string& p : problems) named = named || (p.find("materials.json") == 0 && p.find(c.problem) != std::string::npos);
        EXPECT_TRUE(named) << c.entry << " gave: " << problems.front();
        EXPECT_EQ(library.all().size(), c.kept ? 2u : 1u) << c.entry;
        EXPECT_NE(library.find("plain"), nullptr);
    }
    // Not JSON at all: one problem, no materials, surfaces in their colours.
    MaterialLibrary library;
    std::vector<std::string> problems;
    library.loadText("{ not json", "materials.json", problems);
    EXPECT_EQ(problems.size(), 1u);
    EXPECT_TRUE(library.empty());
}

}  // namespace
}  // namespace sd
