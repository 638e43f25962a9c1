#include "components/rating/RatingConfig.h"
#include "engine/core/TextFile.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace sd::rating {

bool parseRatingConfig(std::string_view text, RatingConfig& out, std::string& error) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "expects a JSON object";
        return false;
    }
    RatingConfig c;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "minLaunches" || k == "minCustomEvents") {
            if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 1000000) {
                error = k + ": expects a whole number, 0 or more";
                return false;
            }
            (k == "minLaunches" ? c.minLaunches : c.minCustomEvents) = it->get<int>();
        } else if (k == "minHours") {
            if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0) {
                error = k + ": expects a number of hours, 0 or more";
                return false;
            }
            c.minHours = it->get<double>();
        } else if (k == "title" || k == "message" || k == "rate" || k == "later" || k == "never") {
            if (!it->is_string()) {
                error = k + ": expects a text";
                return false;
            }
            std::string& dst = k == "title" ? c.title : k == "message" ? c.message : k == "rate" ? c.rate
                               : k == "later" ? c.later : c.never;
            dst = it->get<std::string>();
        } else {
            error = k + ": unknown key (minLaunches, minCustomEvents, minHours, title, message, rate, later, never)";
            return false;
        }
    }
    out = std::move(c);
    return true;
}

bool loadRatingConfig(const std::filesystem::path& file, RatingConfig& out, std::string& error) {
    std::string text;
    if (!readTextFile(file, text, error)) return false;
    std::string why;
    if (!parseRatingConfig(text, out, why)) {
        error = file.string() + ": " + why;
        return false;
    }
    return true;
}

}  // namespace sd::rating
