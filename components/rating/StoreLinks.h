#pragma once
// The game's outbound links, read from content/config/settings.json:
//
//   { "links": { "storePage": "https://...", "developerPage": "https://...",
//                "otherGames": ["https://...", "https://...", "https://..."] } }
//
// The file is read through the records' field lists (components/common/SettingsFile.h): a bad or
// missing entry is reported and the rest used. Only http and https addresses are accepted; anything
// else is refused with a log line naming the setting. A link refused or missing reads empty (opening
// it does nothing). One per engine: engine.service<StoreLinks>().
#include <string>
#include <string_view>
#include <vector>

#include "components/common/SettingsFile.h"
#include "engine/core/Handle.h"
#include "engine/core/Services.h"

namespace sd::rating {

class StoreLinks : public sd::EngineService {
public:
    static constexpr std::size_t kOtherGames = 3;

    struct Links {
        std::string storePage;
        std::string developerPage;
        std::string otherGames[kOtherGames];
        void describe(sd::Fields& f) {
            f.field("storePage", storePage);
            f.field("developerPage", developerPage);
            f.field("otherGames", otherGames);
        }
    };
    // The settings file: { "links": { ... } }.
    struct Settings {
        Links links;
        void describe(sd::Fields& f) {
            f.required({"links"});
            f.field("links", links);
        }
    };

    explicit StoreLinks(sd::Engine& engine);

    const std::string& storePage() const { return links_.storePage; }          // the game's own store page
    const std::string& developerPage() const { return links_.developerPage; }  // the maker's page
    const std::string& otherGame(std::size_t index) const;             // 0..2; empty when unknown

    // Opens a link (journal "url ADDRESS"); false when it is empty or refused.
    bool open(const std::string& address);

    // Parses the settings text into the links, logging every refused or malformed entry.
    void parse(std::string_view text, const std::string& fileLabel);

private:
    sd::Engine& engine_;
    Links links_;
};

}  // namespace sd::rating
