#include "components/ads/AdsConfig.h"
#include "engine/core/TextFile.h"

#include <cmath>

#include <nlohmann/json.hpp>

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

namespace {

bool parseReadiness(const nlohmann::json& j, Readiness& r, std::string& why) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == "always") { r = {Readiness::Mode::Always, 0}; return true; }
        if (s == "never") { r = {Readiness::Mode::Never, 0}; return true; }
    } else if (j.is_number()) {
        const double s = j.get<double>();
        if (std::isfinite(s) && s >= 0) { r = {Readiness::Mode::After, s}; return true; }
    }
    why = "expects \"always\", \"never\" or a number of seconds (0 or more)";
    return false;
}

}  // namespace

bool parseAdsConfig(std::string_view text, AdsConfig& out, std::string& error) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        error = "expects a JSON object";
        return false;
    }
    AdsConfig config;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        AdKind kind;
        if (key == "debug") {
            if (!it->is_boolean()) { error = "debug: expects true or false"; return false; }
            config.debug = it->get<bool>();
        } else if (parseAdKind(key, kind)) {
            if (!it->is_array()) { error = key + ": expects an array of networks"; return false; }
            for (std::size_t i = 0; i < it->size(); ++i) {
                const nlohmann::json& e = (*it)[i];
                const std::string where = key + "[" + std::to_string(i) + "]";
                if (!e.is_object()) { error = where + ": expects {\"network\": ..., \"ready\": ...}"; return false; }
                NetworkEntry entry;
                for (auto f = e.begin(); f != e.end(); ++f) {
                    if (f.key() == "network") {
                        if (!f->is_string() || f->get_ref<const std::string&>().empty()) {
                            error = where + ".network: expects a network name";
                            return false;
                        }
                        entry.network = f->get<std::string>();
                    } else if (f.key() == "ready") {
                        std::string why;
                        if (!parseReadiness(*f, entry.ready, why)) { error = where + ".ready: " + why; return false; }
                    } else {
                        error = where + "." + f.key() + ": unknown key (network, ready)";
                        return false;
                    }
                }
                if (entry.network.empty()) { error = where + ".network: missing"; return false; }
                config.list(kind).push_back(std::move(entry));
            }
        } else {
            error = key + ": unknown key (debug, banner, interstitial, rewarded)";
            return false;
        }
    }
    out = std::move(config);
    return true;
}

bool loadAdsConfig(const std::filesystem::path& file, AdsConfig& out, std::string& error) {
    std::string text;
    if (!readTextFile(file, text, error)) return false;
    std::string why;
    if (!parseAdsConfig(text, out, why)) {
        error = file.string() + ": " + why;
        return false;
    }
    return true;
}

}  // namespace sd::ads
