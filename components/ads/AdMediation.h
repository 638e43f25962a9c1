#pragma once
// The ad-mediation component: one per engine (engine.service<AdMediation>()), initialised once per
// run from content/config/ads.json. It holds three ordered lists of network adapters (banner,
// interstitial, rewarded), the allows-ads test on the stored "RemoveAds" flag, the debug switch
// with an on-screen debug text, and what is on screen: a full-screen ad overlay naming its network
// (close for an interstitial; watch-to-end and close-early for a rewarded video) and a top banner.
//
// The on-screen pieces are persistent interface objects, so they survive scene changes:
//   "Ad Overlay" (with "Ad Overlay Text", "Ad Close", "Ad Watch", "Ad Skip"), "Ad Banner"
//   (with "Ad Banner Text") and "Ads Debug Text".
// A close is answered by the ad's callback once, on the main thread, in a frame after the close
// (the service's tick). While a full-screen ad is up the game is suspended (Engine::setSuspended),
// as a phone suspends it behind one: it resumes where it was when the ad closes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "components/ads/AdNetwork.h"
#include "components/ads/AdsKeys.h"
#include "components/ads/AdsConfig.h"
#include "engine/core/Handle.h"
#include "engine/core/Services.h"

namespace sd::ads {

class AdMediation : public sd::EngineService {
public:
    enum class Screen { None, Interstitial, Rewarded };

    explicit AdMediation(sd::Engine& engine);
    ~AdMediation() override;

    // Sets up the adapters from the configuration; a second call in the same run does nothing.
    void initialise();
    // For tests: initialise from a given configuration instead of the file.
    void initialise(const AdsConfig& config);
    bool initialised() const { return initialised_; }

    // True when "RemoveAds" is absent from the save store, otherwise exactly when it holds 0.
    bool IsAdsAllowed() const;

    // Entry `index` of a list; null (with a log line) when the list is shorter.
    AdNetwork* entry(AdKind list, std::size_t index);
    std::size_t listSize(AdKind list) const;
    AdNetwork* findNetwork(AdKind list, std::string_view name);

    // The component's own mediation: the first interstitial entry with an ad ready. Nothing when
    // ads are not allowed.
    void ShowInterstitial(std::function<void(const std::string&)> closed = {});
    // Hides the banners of every network and marks banners as hidden.
    void HideBanners();
    bool bannersHidden() const { return bannersHidden_; }

    bool debug() const { return config_.debug; }
    void setDebug(bool on);
    // A line on the on-screen debug text (shown while the debug switch is on).
    void ShowDebugText(const std::string& line);
    const std::vector<std::string>& debugLines() const { return debugLines_; }
    // The component's own diagnostics: to the log and the debug text, only while debug is on.
    void diagnostic(const std::string& line);

    // What is on screen.
    Screen screen() const { return screen_; }
    bool fullScreenAdShowing() const { return screen_ != Screen::None; }
    const std::string& screenNetwork() const { return screenNetwork_; }
    const std::string& bannerNetwork() const { return bannerNetwork_; }  // empty: no banner shown

    // The player's answers to the overlay (its buttons, or script commands). False when there is no
    // such ad on screen: close needs any full-screen ad (a rewarded video closed early earns
    // nothing); watchToEnd and closeEarly need a rewarded video.
    bool close();
    bool watchToEnd();
    bool closeEarly();

    // Scripts and tests: from now on the network in that list has an ad ready (or none). Before the
    // component is initialised the choice is kept and applied then. False when the initialised list
    // has no such network.
    bool setReady(AdKind list, const std::string& network, bool ready);

    // Seconds since the component started (adapters use it for "ready after N seconds").
    double secondsSinceStart() const;

    // Adapter side.
    void showFullScreen(AdNetwork& network, std::function<void(const std::string&)> closed,
                        std::function<void(bool)> completed);
    void showBanner(AdNetwork& network, BannerPosition position, BannerType type, std::function<void(bool)> result);

    void tick(sd::Engine& engine) override;

    static constexpr std::size_t kDebugLinesKept = 6;

private:
    void buildInterface();
    void finish(bool rewardEarned);
    void later(std::function<void()> callback);

    sd::Engine& engine_;
    AdsConfig config_;
    bool initialised_ = false;
    double startTime_ = 0;
    std::vector<std::unique_ptr<AdNetwork>> banner_, interstitial_, rewarded_;
    std::vector<std::unique_ptr<AdNetwork>>& listOf(AdKind kind);
    const std::vector<std::unique_ptr<AdNetwork>>& listOf(AdKind kind) const;

    Screen screen_ = Screen::None;
    std::string screenNetwork_;
    std::function<void(const std::string&)> closed_;
    std::function<void(bool)> completed_;
    std::string bannerNetwork_;
    bool bannersHidden_ = true;
    std::vector<std::string> debugLines_;

    struct Pending {
        std::uint64_t afterFrame;
        std::function<void()> call;
    };
    std::vector<Pending> pending_;
    struct ReadyOverride {
        AdKind list;
        std::string network;
        bool ready;
    };
    std::vector<ReadyOverride> earlyOverrides_;

    sd::ObjectRef overlay_, overlayText_, closeButton_, watchButton_, skipButton_;
    sd::ObjectRef bannerObject_, bannerText_, debugText_;
};

}  // namespace sd::ads
