#pragma once
// The adapter of one ad network in one of the component's lists. The networks are simulated: each
// has an ad ready as its configuration says (always, never, after N seconds), and a shown ad is the
// component's full-screen overlay or top banner naming the network.
#include <functional>
#include <string>

#include "components/ads/AdsConfig.h"

namespace sd::ads {

class AdMediation;

enum class BannerPosition { Top, Bottom };
enum class BannerType { Banner, SmartBanner, Adaptive };

class AdNetwork {
public:
    AdNetwork(AdMediation& mediation, AdKind list, NetworkEntry entry);

    const std::string& name() const { return entry_.network; }
    AdKind list() const { return list_; }

    // Interstitial list entries.
    bool IsInterstitialAvailable() const;
    // Shows the interstitial; `closed` is called once, in a frame after the close, with the network's name.
    void ShowInterstitial(std::function<void(const std::string&)> closed);

    // Banner list entries.
    bool IsBannerAvailable() const;
    void ShowBanner(BannerPosition position, BannerType type, std::function<void(bool)> result);

    // Rewarded list entries.
    bool IsRewardedVideoAvailable() const;
    // Shows the video; `completed` is called once, in a frame after the close, true when watched to the end.
    void ShowRewardVideo(std::function<void(bool)> completed);

    // Whether this network has an ad loaded now (its configuration, or a script's override).
    bool hasAdLoaded() const;
    void setReady(bool ready);  // from now on always / never

private:
    AdMediation& mediation_;
    AdKind list_;
    NetworkEntry entry_;
};

}  // namespace sd::ads
