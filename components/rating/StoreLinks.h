#pragma once
// The game's outbound links, read from content/config/settings.json:
//
//   { "links": { "storePage": "https://...", "developerPage": "https://...",
//                "otherGames": ["https://...", "https://...", "https://..."] } }
//
// Only http and https addresses are accepted; anything else is refused with a log line naming the
// setting, and that link then reads empty (opening it does nothing). One per engine:
// engine.service<StoreLinks>().
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Services.h"

namespace sd::rating {

class StoreLinks : public sd::EngineService {
public:
    static constexpr std::size_t kOtherGames = 3;

    explicit StoreLinks(sd::Engine& engine);

    const std::string& storePage() const { return storePage_; }       // the game's own store page
    const std::string& developerPage() const { return developerPage_; }  // the maker's page
    const std::string& otherGame(std::size_t index) const;             // 0..2; empty when unknown

    // Opens a link (journal "url ADDRESS"); false when it is empty or refused.
    bool open(const std::string& address);

    // Parses the settings text into the links, logging every refused or malformed entry.
    void parse(std::string_view text, const std::string& fileLabel);

private:
    sd::Engine& engine_;
    std::string storePage_, developerPage_;
    std::vector<std::string> otherGames_;
};

}  // namespace sd::rating
