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
    return const_cast<AdsConfig*>(this)->list(kind);
}

sd::comp::SettingsReport parseAdsConfig(std::string_view text, const std::string& label, AdsConfig& out) {
    out = AdsConfig{};
    return sd::comp::readSettings(text, label, out);
}

sd::comp::SettingsReport loadAdsConfig(const std::filesystem::path& file, AdsConfig& out) {
    out = AdsConfig{};
    return sd::comp::readSettingsFile(file, out);
}

}  // namespace sd::ads
