#pragma once
// The ad component's configuration, content/config/ads.json:
//
//   { "debug": false,
//     "banner":       [ { "network": "AdMob", "ready": "always" }, ... ],
//     "interstitial": [ { "network": "AdMob", "ready": "always" }, ... ],
//     "rewarded":     [ { "network": "AdMob", "ready": 30 }, ... ] }
//
// "ready" says whether that network has an ad of the list's kind to show: "always", "never", or a
// number of seconds after the component starts (the network's first ad has loaded by then).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sd::ads {

enum class AdKind { Banner, Interstitial, Rewarded };
const char* adKindName(AdKind kind);  // "banner", "interstitial", "rewarded"
bool parseAdKind(std::string_view text, AdKind& kind);

struct Readiness {
    enum class Mode { Always, Never, After };
    Mode mode = Mode::Always;
    double seconds = 0;  // Mode::After: ready from this many seconds after the start
};

struct NetworkEntry {
    std::string network;
    Readiness ready;
};

struct AdsConfig {
    bool debug = false;
    std::vector<NetworkEntry> banner, interstitial, rewarded;

    std::vector<NetworkEntry>& list(AdKind kind);
    const std::vector<NetworkEntry>& list(AdKind kind) const;
};

// Parses the configuration text. False with `error` naming the field ("interstitial[2].ready: ...").
bool parseAdsConfig(std::string_view text, AdsConfig& out, std::string& error);
// Reads and parses the file; the error names the file too.
bool loadAdsConfig(const std::filesystem::path& file, AdsConfig& out, std::string& error);

}  // namespace sd::ads
