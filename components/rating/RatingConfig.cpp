/*
 * Fills a RatingConfig from text or from a file, resetting it first so that entries not read hold
 * defaults, not earlier values.
 */
#include "components/rating/RatingConfig.h"

namespace sd::rating {

sd::comp::SettingsReport parseRatingConfig(std::string_view text, const std::string& label, RatingConfig& out) {
    out = RatingConfig{};
    return sd::comp::readSettings(text, label, out);
}

sd::comp::SettingsReport loadRatingConfig(const std::filesystem::path& file, RatingConfig& out) {
    out = RatingConfig{};
    return sd::comp::readSettingsFile(file, out);
}

}  // namespace sd::rating
