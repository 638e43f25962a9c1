#include "components/rating/StoreLinks.h"
#include "engine/core/Engine.h"
#include "engine/core/TextFile.h"


#include <nlohmann/json.hpp>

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
    return index < otherGames_.size() ? otherGames_[index] : kEmpty;
}

void StoreLinks::parse(std::string_view text, const std::string& label) {
    storePage_.clear();
    developerPage_.clear();
    otherGames_.assign(kOtherGames, std::string());
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine_.log().error("settings: " + label + ": not a JSON object; no links");
        return;
    }
    auto links = j.find("links");
    if (links == j.end() || !links->is_object()) {
        engine_.log().error("settings: " + label + ": links: missing; no links");
        return;
    }
    auto address = [&](const nlohmann::json& v, const std::string& field, std::string& out) {
        if (!v.is_string()) {
            engine_.log().error("settings: " + label + ": " + field + ": expects an address");
            return;
        }
        const std::string& a = v.get_ref<const std::string&>();
        if (!sd::Platform::isWebAddress(a)) {
            engine_.log().warn("settings: " + label + ": " + field + ": refused a non-web address: " + a);
            return;
        }
        out = a;
    };
    for (auto it = links->begin(); it != links->end(); ++it) {
        const std::string field = "links." + it.key();
        if (it.key() == "storePage") {
            address(*it, field, storePage_);
        } else if (it.key() == "developerPage") {
            address(*it, field, developerPage_);
        } else if (it.key() == "otherGames") {
            if (!it->is_array() || it->size() != kOtherGames) {
                engine_.log().error("settings: " + label + ": " + field + ": expects an array of 3 addresses");
                continue;
            }
            for (std::size_t i = 0; i < kOtherGames; ++i)
                address((*it)[i], field + "[" + std::to_string(i) + "]", otherGames_[i]);
        } else {
            engine_.log().warn("settings: " + label + ": " + field + ": unknown link");
        }
    }
}

bool StoreLinks::open(const std::string& address) {
    if (address.empty()) return false;
    return engine_.platform().openURL(address);
}

}  // namespace sd::rating
