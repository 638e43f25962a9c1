/*
 * Parses settings text into a JSON object and copies optional boolean switches out of it,
 * reporting failure through a return value and an error string.
 */
#include "components/common/ConfigJson.h"

namespace sd::comp {

std::optional<nlohmann::json> parseConfigObject(const std::string& text, const std::string& label, std::string& error) {
    // With false as the third argument the parser returns a discarded value on bad syntax instead
    // of throwing.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = label + ": not a JSON object";
        return std::nullopt;
    }
    return doc;
}

bool readConfigSwitches(const nlohmann::json& doc, std::initializer_list<std::pair<const char*, bool*>> fields,
                        const std::string& label, std::string& error) {
    for (const auto& [key, dest] : fields) {
        const auto it = doc.find(key);
        if (it == doc.end()) continue;
        if (!it->is_boolean()) {
            // Stops at the first bad field; switches earlier in the list have already been
            // written.
            error = label + ": field '" + key + "': expected true or false";
            return false;
        }
        *dest = it->get<bool>();
    }
    return true;
}

}  // namespace sd::comp
