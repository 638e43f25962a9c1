#include "game/menus/MenuLinks.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace game::menulinks {

namespace {

// The address under `name` in content/config/settings.json ("links": { name: address }).
std::string lookUp(sd::Engine& engine, const char* name, std::string& error) {
    const auto file = engine.contentDir() / "config" / "settings.json";
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot be read";
        return {};
    }
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = file.string() + ": not a JSON object";
        return {};
    }
    const auto links = doc.find("links");
    if (links == doc.end() || !links->is_object() || !links->contains(name) || !(*links)[name].is_string()) {
        error = file.string() + ": field 'links." + name + "': missing or not a string";
        return {};
    }
    return (*links)[name].get<std::string>();
}

}  // namespace

void open(sd::Behaviour& from, const char* settingName) {
    std::string error;
    const std::string address = lookUp(from.engine(), settingName, error);
    if (address.empty()) {
        from.log().warn("no store link: " + error);
        return;
    }
    // The platform refuses anything but http and https.
    from.platform().openURL(address);
}

}  // namespace game::menulinks
