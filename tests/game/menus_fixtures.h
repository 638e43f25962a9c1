#pragma once
// Small real-engine fixtures for the menu tests: a scene given as JSON text, frames stepped at a
// chosen frame time, and the journal read back in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/ads/AdMediation.h"
#include "engine/core/Engine.h"

namespace menus_test {

// The three run-long service objects, as the menu scene carries them.
inline constexpr const char* kServiceObjects = R"(
  {"id":"ads","name":"AdsManager","behaviours":[{"class":"AdsManager"}]},
  {"id":"iap","name":"IAP","behaviours":[{"class":"IAP","fields":{"nonConsumeableProducts":["unlockcars"]}}]},
  {"id":"gs","name":"AchievementsLeaderboard","behaviours":[{"class":"AchievementsLeaderboard",
     "fields":{"allAchievements":["Level1","Level5","AllCarsUnlocked"],"allLeaderboards":["Score"]}}]})";

inline std::string scene(const std::string& name, const std::string& objects) {
    return R"({"scene":")" + name + R"(","objects":[)" + objects + "]}";
}

struct MenuRun {
    explicit MenuRun(const std::filesystem::path& dir = {}) : engine(options(dir)) {}
    static sd::EngineOptions options(const std::filesystem::path& dir) {
        sd::EngineOptions o;
        o.dataDir = dir;
        return o;
    }
    void load(const std::string& json) {
        sd::SceneError error;
        ASSERT_TRUE(engine.loadSceneText(json, &error)) << error.describe();
    }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    bool shown(const char* name) {
        sd::SceneObject* o = engine.findByName(name);
        return o && o->activeInHierarchy();
    }
    template <class T> T& behaviour() {
        T* b = engine.findBehaviour<T>(false);
        EXPECT_TRUE(b) << "no " << T::kClassName;
        return *b;
    }
    sd::Prefs& prefs() { return engine.prefs(); }
    long at(const std::string& line, std::size_t from = 0) { return engine.journal().find(line, from); }
    bool journaled(const std::string& line) { return engine.journal().contains(line); }
    std::size_t count(const std::string& line) {
        std::size_t n = 0;
        for (const std::string& e : engine.journal().entries()) n += e == line;
        return n;
    }
    void clearJournal() { engine.journal().clear(); }
    // The player closes the full-screen ad on screen (the game waits behind it); false when none is.
    bool closeAd() { return engine.service<sd::ads::AdMediation>().close(); }

    sd::Engine engine;
};

}  // namespace menus_test
