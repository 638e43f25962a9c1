#include "game/menus/MenuLinks.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace game::menulinks {

namespace {

// settings.json: { "links": { "storePage": URL, "developerPage": URL, "otherGames": [URL, URL, URL] } }
std::string lookUp(sd::Engine& engine, Link link, std::string& error) {
    const auto file = engine.contentDir() / "config" / "settings.json";
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot be read";
        return {};
    }
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("links") || !doc["links"].is_object()) {
        error = file.string() + ": field 'links': missing or not an object";
        return {};
    }
    const nlohmann::json& links = doc["links"];
    const nlohmann::json* value = nullptr;
    std::string field;
    switch (link) {
        case Link::GameStorePage: field = "storePage"; break;
        case Link::DeveloperPage: field = "developerPage"; break;
        case Link::OtherGame1: field = "otherGames[0]"; break;
        case Link::OtherGame2: field = "otherGames[1]"; break;
        case Link::OtherGame3: field = "otherGames[2]"; break;
    }
    if (link == Link::GameStorePage || link == Link::DeveloperPage) {
        if (links.contains(field)) value = &links[field];
    } else {
        const std::size_t i = link == Link::OtherGame1 ? 0 : link == Link::OtherGame2 ? 1 : 2;
        if (links.contains("otherGames") && links["otherGames"].is_array() && i < links["otherGames"].size())
            value = &links["otherGames"][i];
    }
    if (!value || !value->is_string()) {
        error = file.string() + ": field 'links." + field + "': missing or not a string";
        return {};
    }
    return value->get<std::string>();
}

}  // namespace

void open(sd::Behaviour& from, Link link) {
    std::string error;
    const std::string address = lookUp(from.engine(), link, error);
    if (address.empty()) {
        from.log().warn("no store link: " + error);
        return;
    }
    // The platform opens http and https addresses only and refuses (and logs) anything else.
    from.platform().openURL(address);
}

}  // namespace game::menulinks
