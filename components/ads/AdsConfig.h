#pragma once
// The ad component's configuration, content/config/ads.json:
//
//   { "debug": false,
//     "banner":       [ { "network": "AdMob", "ready": "always" }, ... ],
//     "interstitial": [ { "network": "AdMob", "ready": "always" }, ... ],
//     "rewarded":     [ { "network": "AdMob", "ready": 30 }, ... ] }
//
// "ready" says whether that network has an ad of the list's kind to show: "always", "never", or a
// number of seconds after the component starts (the network's first ad has loaded by then). The file
// is read through the records' field lists (components/common/SettingsFile.h): a bad entry is
// reported and the rest used. The ad placements address networks by their place in a list, so an
// entry without a network name keeps its place, as a network that never has an ad.
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "components/common/SettingsFile.h"

namespace sd::ads {

enum class AdKind { Banner, Interstitial, Rewarded };
const char* adKindName(AdKind kind);  // "banner", "interstitial", "rewarded"
bool parseAdKind(std::string_view text, AdKind& kind);

// Seconds after the component's start from which a network has an ad ready.
inline constexpr double kReadyAlways = 0;
inline constexpr double kReadyNever = std::numeric_limits<double>::infinity();
inline constexpr sd::NumberWord kReadyWords[] = {{"always", kReadyAlways}, {"never", kReadyNever}};
inline constexpr sd::NumberRule kReadyRule{0, kReadyNever, false, kReadyWords};

struct NetworkEntry {
    std::string network;
    double readyAfter = kReadyAlways;

    void describe(sd::Fields& f) {
        f.field("network", network);
        f.field("ready", readyAfter, kReadyRule);
    }
};

struct AdsConfig {
    bool debug = false;
    std::vector<NetworkEntry> banner, interstitial, rewarded;

    std::vector<NetworkEntry>& list(AdKind kind);
    const std::vector<NetworkEntry>& list(AdKind kind) const;

    void describe(sd::Fields& f) {
        f.field("debug", debug);
        f.field("banner", banner);
        f.field("interstitial", interstitial);
        f.field("rewarded", rewarded);
    }
};

// Reads the configuration text (named `label` in the report) into `out`.
sd::comp::SettingsReport parseAdsConfig(std::string_view text, const std::string& label, AdsConfig& out);
sd::comp::SettingsReport loadAdsConfig(const std::filesystem::path& file, AdsConfig& out);

}  // namespace sd::ads
