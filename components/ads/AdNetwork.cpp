/*
 * Decides whether one network's ad can be shown and passes a showing on to the mediation
 * component, which owns the screen state and the clock. An adapter serves only the list it was
 * made for: calls meant for another kind of ad answer false or do nothing. The full-screen calls
 * repeat their availability test before showing.
 */
#include "components/ads/AdNetwork.h"

#include "components/ads/AdMediation.h"

namespace sd::ads {

AdNetwork::AdNetwork(AdMediation& mediation, AdKind list, NetworkEntry entry)
    : mediation_(mediation), list_(list), entry_(std::move(entry)) {}

// With a threshold of 30 this is false at 29.9 seconds and true from 30 on; kReadyNever is
// infinity, which the clock cannot reach.
bool AdNetwork::hasAdLoaded() const { return mediation_.secondsSinceStart() >= entry_.readyAfter; }

void AdNetwork::setReady(bool ready) { entry_.readyAfter = ready ? kReadyAlways : kReadyNever; }

// A full-screen ad cannot be shown over another one, so none is available while one is on screen.
bool AdNetwork::IsInterstitialAvailable() const {
    return list_ == AdKind::Interstitial && hasAdLoaded() && !mediation_.fullScreenAdShowing();
}

void AdNetwork::ShowInterstitial(std::function<void(const std::string&)> closed) {
    // A refused call drops `closed` without calling it, so a caller that waits for the callback
    // must test availability first.
    if (!IsInterstitialAvailable()) return;
    mediation_.showFullScreen(*this, std::move(closed), {});
}

bool AdNetwork::IsBannerAvailable() const { return list_ == AdKind::Banner && hasAdLoaded(); }

void AdNetwork::ShowBanner(BannerPosition position, BannerType type, std::function<void(bool)> result) {
    if (list_ != AdKind::Banner) return;
    mediation_.showBanner(*this, position, type, std::move(result));
}

bool AdNetwork::IsRewardedVideoAvailable() const {
    return list_ == AdKind::Rewarded && hasAdLoaded() && !mediation_.fullScreenAdShowing();
}

void AdNetwork::ShowRewardVideo(std::function<void(bool)> completed) {
    if (!IsRewardedVideoAvailable()) return;
    mediation_.showFullScreen(*this, {}, std::move(completed));
}

}  // namespace sd::ads
