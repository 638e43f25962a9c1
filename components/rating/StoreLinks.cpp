/*
 * Reads the outbound links when the service is built, blanks those that are not web addresses, and
 * hands addresses to the platform to open. The constructor loads the file and parse fills links_,
 * which the accessors return by reference, so a later parse changes what such a reference shows.
 */
#include "components/rating/StoreLinks.h"
#include "engine/core/Engine.h"
#include "engine/core/TextFile.h"

namespace sd::rating {

namespace {
constexpr const char* kSettingsFile = "config/settings.json";
const std::string kEmpty;
}  // namespace

StoreLinks::StoreLinks(sd::Engine& engine) : engine_(engine) {
    const auto file = engine.contentDir() / kSettingsFile;
    std::string text, error;
    if (!readTextFile(file, text, error)) {
        engine.log().error("settings: " + error + "; no links");
        return;
    }
    parse(text, file.string());
}

const std::string& StoreLinks::otherGame(std::size_t index) const {
    // The shared empty string gives an index of 3 or more a reference that outlives the call.
    return index < kOtherGames ? links_.otherGames[index] : kEmpty;
}

void StoreLinks::parse(std::string_view text, const std::string& label) {
    Settings settings;
    sd::comp::SettingsReport report = sd::comp::readSettings(text, label, settings);
    // A link the game would open must be a web address; any other is refused and reads empty.
    auto check = [&](std::string& address, const std::string& path) {
        // An empty address counts as not set, so it adds nothing to the report here.
        if (address.empty() || sd::Platform::isWebAddress(address)) return;
        report.add(path, "expects a web address (http:// or https://)", sd::comp::settingsValue(address),
                   sd::comp::SettingsOutcome::Skipped);
        address.clear();
    };
    check(settings.links.storePage, "links.storePage");
    check(settings.links.developerPage, "links.developerPage");
    for (std::size_t i = 0; i < kOtherGames; ++i)
        check(settings.links.otherGames[i], "links.otherGames[" + std::to_string(i) + "]");
    report.log(engine_.log(), "settings", "no links");
    // Replaces the whole set, so no link from an earlier parse survives.
    links_ = std::move(settings.links);
}

bool StoreLinks::open(const std::string& address) {
    if (address.empty()) return false;
    return engine_.platform().openURL(address);
}

}  // namespace sd::rating
