#pragma once
// The rate pop-up's configuration, content/config/rating.json: its display conditions and texts.
//
//   { "minLaunches": 3, "minCustomEvents": 0, "minHours": 24,
//     "title": "...", "message": "...", "rate": "Rate now", "later": "Later", "never": "No, thanks" }
// The file is read through the record's field list (components/common/SettingsFile.h's
// readSettingsFile): a bad entry is reported and the rest used.
#include <string>

#include "components/common/SettingsFile.h"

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

    void describe(sd::Fields& f) {
        f.field("minLaunches", minLaunches, kCountRule);
        f.field("minCustomEvents", minCustomEvents, kCountRule);
        f.field("minHours", minHours, sd::NumberRule{0});
        f.field("title", title);
        f.field("message", message);
        f.field("rate", rate);
        f.field("later", later);
        f.field("never", never);
    }
    static constexpr sd::NumberRule kCountRule{0, 1000000};
};

}  // namespace sd::rating
