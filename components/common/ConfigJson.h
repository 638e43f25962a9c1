#pragma once
// Reading a component's settings file: the document must be one JSON object, and its switches are
// optional booleans. Errors name the file (`label`) and the field.
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace sd::comp {

// The document as a JSON object, or nothing with `error` set.
std::optional<nlohmann::json> parseConfigObject(const std::string& text, const std::string& label, std::string& error);

// Reads each field that is present into its bool; false with `error` set at the first that is not
// true or false (fields left out keep their values).
bool readConfigSwitches(const nlohmann::json& doc, std::initializer_list<std::pair<const char*, bool*>> fields,
                        const std::string& label, std::string& error);

}  // namespace sd::comp
