#pragma once
// The run-long ad placement object: one operation per placement, reached through Instance.
// Each returns at once; the ad shows (or not) later and nobody waits for it.
#include <cstddef>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Fields.h"
#include "engine/core/Registry.h"

namespace game {

class AdsManager : public sd::Behaviour {
    SD_BEHAVIOUR(AdsManager)
public:
    static sd::BehaviourRef<AdsManager> Instance;

    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    std::string gameName;
    std::string notificationBody;

    void describe(sd::Fields& f) override;
    void wake() override;
    void start() override;

    // Interstitial waterfalls: the first network if it has an ad ready, else the second.
    void ShowAdmob_Vantor();
    void ShowVantor_Admob();
    void ShowIron_Applovin();
    void ShowFacebook_Applovin();
    void ShowApplovin_Admob();
    // Single-network interstitials.
    void AdmobInterstitial();
    void VantorInterstitial();
    void IronSourceInterstitial();
    void FacebookInterstitial();
    void ApplovinInterstitial();
    void ShowInterstitial();
    // Banners.
    void ShowBannerAdmob();
    void ShowBannerApplovin();
    void ShowBannerIronSource();
    void HideBanner();
    // Rewarded video over the five rewarded networks in turn.
    void ShowRewardedVideo();
    void IncreaseCustomEvents();
    // Callbacks from the networks.
    void InterstitialClosed(const std::string& advertiser);
    void CompleteMethod(bool completed);

    static void methods(sd::Methods<AdsManager>& m);

    // Coins a completed rewarded video credits to "TotalEarning".
    static constexpr int kRewardCoins = 100;

private:
    bool tryInterstitial(std::size_t slot);  // true when that slot's network showed its ad
    void showBanner(std::size_t slot);
};

}  // namespace game
