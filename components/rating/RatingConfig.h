#pragma once
// The rate pop-up's configuration, content/config/rating.json: its display conditions and texts.
//
//   { "minLaunches": 3, "minCustomEvents": 0, "minHours": 24,
//     "title": "...", "message": "...", "rate": "Rate now", "later": "Later", "never": "No, thanks" }
#include <filesystem>
#include <string>
#include <string_view>

namespace sd::rating {

struct RatingConfig {
    int minLaunches = 3;
    int minCustomEvents = 0;
    double minHours = 24;
    std::string title = "Enjoying the game?";
    std::string message = "Please take a moment to rate it.";
    std::string rate = "Rate now";
    std::string later = "Later";
    std::string never = "No, thanks";
};

// False with `error` naming the field; unknown keys are errors too.
bool parseRatingConfig(std::string_view text, RatingConfig& out, std::string& error);
bool loadRatingConfig(const std::filesystem::path& file, RatingConfig& out, std::string& error);

}  // namespace sd::rating
