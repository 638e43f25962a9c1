/*
 * Fills an AdsConfig from settings text or a file through the shared settings reader, then goes
 * over the three lists and turns nameless entries into networks that never have an ad. Both ways
 * in reset the output first, so nothing of an earlier load remains where the new settings leave a
 * field out.
 */
#include "components/ads/AdsConfig.h"

namespace sd::ads {

const char* adKindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner: return "banner";
        case AdKind::Interstitial: return "interstitial";
        case AdKind::Rewarded: return "rewarded";
    }
    return "?";
}

// The match is exact, so "Banner" with a capital is refused; on false `kind` keeps its old value.
bool parseAdKind(std::string_view text, AdKind& kind) {
    for (AdKind k : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded})
        if (text == adKindName(k)) {
            kind = k;
            return true;
        }
    return false;
}

std::vector<NetworkEntry>& AdsConfig::list(AdKind kind) {
    return kind == AdKind::Banner ? banner : kind == AdKind::Interstitial ? interstitial : rewarded;
}
const std::vector<NetworkEntry>& AdsConfig::list(AdKind kind) const {
    // The cast is sound because the other overload only picks a member, and the result is const
    // again on return.
    return const_cast<AdsConfig*>(this)->list(kind);
}

namespace {

// A nameless entry stays in its list, so that the networks after it keep the places the
// placements address; it never has an ad.
sd::comp::SettingsReport keepNamelessSlots(sd::comp::SettingsReport report, AdsConfig& config) {
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded}) {
        std::vector<NetworkEntry>& list = config.list(kind);
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].network.empty()) {
                // Replaces whatever "ready" the entry gave. Erasing the entry instead would move
                // each later network down one index.
                list[i].readyAfter = kReadyNever;
                report.add(std::string(adKindName(kind)) + "[" + std::to_string(i) + "].network",
                           "missing: this place in the list never has an ad", "", sd::comp::SettingsOutcome::DefaultKept);
            }
    }
    return report;
}

}  // namespace

sd::comp::SettingsReport parseAdsConfig(std::string_view text, const std::string& label, AdsConfig& out) {
    out = AdsConfig{};
    return keepNamelessSlots(sd::comp::readSettings(text, label, out), out);
}

sd::comp::SettingsReport loadAdsConfig(const std::filesystem::path& file, AdsConfig& out) {
    out = AdsConfig{};
    return keepNamelessSlots(sd::comp::readSettingsFile(file, out), out);
}

}  // namespace sd::ads
