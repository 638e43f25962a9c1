/*
 * Connects the game's ad requests to the AdMediation component, and makes the start-up calls and
 * the reminder along the way. Each request names a placement by its slot in the mediation's list
 * for that kind of ad, checks that the network there has something to show, and for interstitials
 * and banners also that ads are allowed. Results come back through callbacks into
 * InterstitialClosed and CompleteMethod, the second of which pays the coins into the save store.
 * One instance serves the whole run, found through the static Instance.
 */
#include "game/services/AdsManager.h"

#include "components/ads/AdMediation.h"
#include "components/common/ToastStack.h"
#include "components/rating/RatePopup.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Services.h"
#include "engine/prefs/Prefs.h"
#include "game/foundation/PrefKeys.h"
#include "game/services/StartupServices.h"

namespace game {

SD_REGISTER_BEHAVIOUR(AdsManager);

sd::BehaviourRef<AdsManager> AdsManager::Instance;

namespace {

// The slots of the component's lists each placement addresses.
namespace slot {
// Positions in the interstitial list, which have to match the order in which the mediation holds
// its networks.
constexpr std::size_t AdMob = 0, Vantor = 1, IronSource = 2, Facebook = 3, AppLovin = 4;
// The banner list has an order of its own: AppLovin is 1 here but 4 among the interstitials, so
// the two sets cannot be swapped.
constexpr std::size_t BannerAdMob = 0, BannerAppLovin = 1, BannerIronSource = 2;
constexpr std::size_t RewardedCount = 5;
}  // namespace slot

sd::ads::AdMediation& mediation(sd::Services& s) { return s.get<sd::ads::AdMediation>(); }

}  // namespace

void AdsManager::describe(sd::Fields& f) {
    f.slot("Instance", Instance);
    f.field("hours", hours);
    f.field("minutes", minutes);
    f.field("seconds", seconds);
    f.field("gameName", gameName);
    f.field("notificationBody", notificationBody);
}

void AdsManager::wake() {
    // One instance for the whole run: a later one goes at once, but still makes the start-up calls.
    const bool later = Instance && Instance.get() != this;
    // Instance may already be this very object, which then does not count as a later one.
    if (later) {
        objects().destroy(object());
    } else {
        Instance = this;
        objects().keepAcrossScenes(object());
    }
    requestStartupServices(services());
    // The start-up calls above cancelled the pending reminder; a later instance never reaches its
    // first frame, so it schedules the reminder again here, keeping one pending for the run.
    if (later) scheduleReminder(services(), {gameName, notificationBody, reminderDelay(hours, minutes, seconds)});
}

// Runs after wake, so the cancelling done by the start-up calls is over before the reminder is
// set.
void AdsManager::start() {
    scheduleReminder(services(), {gameName, notificationBody, reminderDelay(hours, minutes, seconds)});
}

// --- interstitials ------------------------------------------------------------------------------

bool AdsManager::tryInterstitial(std::size_t index) {
    sd::ads::AdMediation& ads = mediation(services());
    sd::ads::AdNetwork* network = ads.entry(sd::ads::AdKind::Interstitial, index);
    // An empty slot or a network with no ad ready gives false, which lets the caller go on to its
    // second choice.
    if (!network || !network->IsInterstitialAvailable()) return false;
    if (!ads.IsAdsAllowed()) return false;
    // The ad may close after this object is gone, so the callback tests a reference instead of
    // holding `this`.
    const sd::BehaviourRef<AdsManager> self(this);
    network->ShowInterstitial([self](const std::string& advertiser) {
        if (AdsManager* a = self.get()) a->InterstitialClosed(advertiser);
    });
    // True means the network was asked to show its ad, not that the player has seen it.
    return true;
}

// In these pairs `||` tries the second network only when the first returned false, so at most one
// ad is asked for. Where ads are not allowed both return false and nothing is shown.
void AdsManager::ShowAdmob_Vantor() { tryInterstitial(slot::AdMob) || tryInterstitial(slot::Vantor); }
void AdsManager::ShowVantor_Admob() { tryInterstitial(slot::Vantor) || tryInterstitial(slot::AdMob); }
void AdsManager::ShowIron_Applovin() { tryInterstitial(slot::IronSource) || tryInterstitial(slot::AppLovin); }
void AdsManager::ShowFacebook_Applovin() { tryInterstitial(slot::Facebook) || tryInterstitial(slot::AppLovin); }
void AdsManager::ShowApplovin_Admob() { tryInterstitial(slot::AppLovin) || tryInterstitial(slot::AdMob); }

// The single-network forms have no second choice: if the network has nothing ready, the call ends
// without an ad.
void AdsManager::AdmobInterstitial() { tryInterstitial(slot::AdMob); }
void AdsManager::VantorInterstitial() { tryInterstitial(slot::Vantor); }
void AdsManager::IronSourceInterstitial() { tryInterstitial(slot::IronSource); }
void AdsManager::FacebookInterstitial() { tryInterstitial(slot::Facebook); }
void AdsManager::ApplovinInterstitial() { tryInterstitial(slot::AppLovin); }

// Leaves the choice of network to the mediation instead of naming a slot.
void AdsManager::ShowInterstitial() { mediation(services()).ShowInterstitial(); }

// --- banners --------------------------------------------------------------------------------------

void AdsManager::showBanner(std::size_t index) {
    sd::ads::AdMediation& ads = mediation(services());
    sd::ads::AdNetwork* network = ads.entry(sd::ads::AdKind::Banner, index);
    // Unlike the interstitial pairs, a banner has no fallback: an empty slot or a network without
    // a banner ends the call.
    if (!network || !network->IsBannerAvailable()) return;
    if (!ads.IsAdsAllowed()) return;
    network->ShowBanner(sd::ads::BannerPosition::Top, sd::ads::BannerType::Banner, {});
}

void AdsManager::ShowBannerAdmob() { showBanner(slot::BannerAdMob); }
void AdsManager::ShowBannerApplovin() { showBanner(slot::BannerAppLovin); }
void AdsManager::ShowBannerIronSource() { showBanner(slot::BannerIronSource); }
void AdsManager::HideBanner() { mediation(services()).HideBanners(); }

// --- rewarded video -------------------------------------------------------------------------------

// Rewarded videos are offered whatever the remove-ads flag says.
void AdsManager::ShowRewardedVideo() {
    sd::ads::AdMediation& ads = mediation(services());
    // Goes through slots 0 to 4 in order and takes the first with a video ready: if 0 and 1 have
    // none and 2 does, 2 plays and 3 and 4 are not asked. If none is ready the call ends quietly,
    // and CompleteMethod is not called.
    for (std::size_t i = 0; i < slot::RewardedCount; ++i) {
        sd::ads::AdNetwork* network = ads.entry(sd::ads::AdKind::Rewarded, i);
        if (!network || !network->IsRewardedVideoAvailable()) continue;
        const sd::BehaviourRef<AdsManager> self(this);
        network->ShowRewardVideo([self](bool completed) {
            if (AdsManager* a = self.get()) a->CompleteMethod(completed);
        });
        // Stops after one request; going on would start a second video and could pay twice.
        return;
    }
}

void AdsManager::IncreaseCustomEvents() { services().get<sd::rating::RatePopup>().IncreaseCustomEvents(); }

// --- callbacks ------------------------------------------------------------------------------------

void AdsManager::InterstitialClosed(const std::string& advertiser) {
    sd::ads::AdMediation& ads = mediation(services());
    if (!ads.debug()) return;
    const std::string text = "Interstitial closed from: " + advertiser + " -> Resume Game ";
    log().info(text);
    ads.ShowDebugText(text);
}

void AdsManager::CompleteMethod(bool completed) {
    // A video broken off early pays nothing and shows no toast.
    if (!completed) return;
    // The sum stops at the integer limit instead of wrapping to a negative balance. The garage
    // reads this same key every frame, so an open one shows the new total without being told.
    prefs().setInt(keys::TotalEarning, sd::math::addSaturated(prefs().getInt(keys::TotalEarning), kRewardCoins));
    services().get<sd::comp::ToastStack>().show("+" + std::to_string(kRewardCoins) + " coins", sd::AudioClip{"sounds/coins.wav"});
}

// Binds the text names by which these methods can be called. The two callbacks are listed as well,
// so CompleteMethod called by name with true pays the coins just as a finished video does.
void AdsManager::methods(sd::Methods<AdsManager>& m) {
    m.add("ShowAdmob_Vantor", &AdsManager::ShowAdmob_Vantor);
    m.add("ShowVantor_Admob", &AdsManager::ShowVantor_Admob);
    m.add("ShowIron_Applovin", &AdsManager::ShowIron_Applovin);
    m.add("ShowFacebook_Applovin", &AdsManager::ShowFacebook_Applovin);
    m.add("ShowApplovin_Admob", &AdsManager::ShowApplovin_Admob);
    m.add("AdmobInterstitial", &AdsManager::AdmobInterstitial);
    m.add("VantorInterstitial", &AdsManager::VantorInterstitial);
    m.add("IronSourceInterstitial", &AdsManager::IronSourceInterstitial);
    m.add("FacebookInterstitial", &AdsManager::FacebookInterstitial);
    m.add("ApplovinInterstitial", &AdsManager::ApplovinInterstitial);
    m.add("ShowInterstitial", &AdsManager::ShowInterstitial);
    m.add("ShowBannerAdmob", &AdsManager::ShowBannerAdmob);
    m.add("ShowBannerApplovin", &AdsManager::ShowBannerApplovin);
    m.add("ShowBannerIronSource", &AdsManager::ShowBannerIronSource);
    m.add("HideBanner", &AdsManager::HideBanner);
    m.add("ShowRewardedVideo", &AdsManager::ShowRewardedVideo);
    m.add("IncreaseCustomEvents", &AdsManager::IncreaseCustomEvents);
    m.add("InterstitialClosed", &AdsManager::InterstitialClosed);
    m.add("CompleteMethod", &AdsManager::CompleteMethod);
}

}  // namespace game
