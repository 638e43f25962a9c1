#pragma once
// The rate-the-game component: one per engine (engine.service<RatePopup>()). It keeps its own
// counters in the save store (launches, custom events, the first launch's wall-clock time and the
// never-again choice) and shows its own pop-up, "Rate Popup" (a persistent interface object with
// "Rate Popup Text", "Rate Popup Rate", "Rate Popup Later", "Rate Popup Never"), when asked and its
// display conditions from content/config/rating.json hold. Journal: "rate-popup" when it shows.
//
// Rate opens the game's store page (settings) and ends the prompts; Never ends them; Later hides
// the pop-up and starts the launch and custom-event counts afresh. The pop-up shows at most once per
// run. A launch is counted when the component starts (once per run).
#include <cstdint>
#include <functional>
#include <string>

#include "components/rating/RatingConfig.h"
#include "engine/core/Handle.h"
#include "engine/core/Services.h"

namespace sd::rating {

inline constexpr const char* kLaunchesKey = "RatePopup.Launches";          // int
inline constexpr const char* kCustomEventsKey = "RatePopup.CustomEvents";  // int
inline constexpr const char* kFirstLaunchKey = "RatePopup.FirstLaunch";    // string: wall-clock seconds (UTC)
inline constexpr const char* kNeverKey = "RatePopup.Never";                // int flag

enum class RateChoice { Rate, Later, Never };

class RatePopup : public sd::EngineService {
public:
    explicit RatePopup(sd::Engine& engine);
    // Tests: a given configuration instead of the file (counts one launch like the file form).
    RatePopup(sd::Engine& engine, const RatingConfig& config);

    // Shows the pop-up when the display conditions hold; otherwise nothing. `closed` (may be empty)
    // is called with the player's choice.
    void ShowRatePopup(std::function<void(RateChoice)> closed = {});
    void IncreaseCustomEvents();

    bool conditionsMet() const;
    bool showing() const { return showing_; }
    void choose(RateChoice choice);  // the pop-up's buttons

    const RatingConfig& config() const { return config_; }
    // Wall-clock seconds now (read once at start, advanced by the engine's real time).
    std::int64_t now() const;
    void setStartClock(std::int64_t epochSeconds) { startClock_ = epochSeconds; }

private:
    void countLaunch();
    void buildInterface();

    sd::Engine& engine_;
    RatingConfig config_;
    std::int64_t startClock_ = 0;
    double startRealTime_ = 0;
    bool showing_ = false;
    bool shownThisRun_ = false;
    std::function<void(RateChoice)> closed_;
    sd::ObjectRef popup_;
};

}  // namespace sd::rating
