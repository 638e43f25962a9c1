#pragma once
// The local-notification component: one per engine (engine.service<LocalNotifications>()).
//
// Initialize registers the app's channel the first time in a run and, with cancel pending, cancels
// every notification of the app, scheduled or shown. SendNotification schedules one at the current
// time plus a delay. The schedule is kept in the component's own keys of the save store, so a later
// launch still knows (and can cancel) what an earlier one scheduled. A notification that falls due
// while the game runs shows as a toast ("Notification Toast", components/common/ToastStack.h) for a
// few seconds. Journal: "notification cancel-all", "notification send SECONDS".
//
// Due times are wall-clock seconds since 1970 (UTC): the clock is read once, when the component
// starts, and advanced by the engine's real time from then on.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Services.h"

namespace sd::notifications {

// The component's own keys in the save store.
inline constexpr const char* kPendingKey = "LocalNotifications.Pending";  // string: the schedule (JSON)
inline constexpr const char* kNextIdKey = "LocalNotifications.NextId";    // int

enum class Importance { Low, Default, High };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    Importance importance = Importance::Default;
};

// The one channel the app's notifications go out on.
inline const NotificationChannel kDefaultChannel{"channel_id", "Default Channel", "Generic notifications",
                                                 Importance::High};

struct Notification {
    std::int32_t id = 0;
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    std::string customData;
    std::string channel;
    std::int64_t due = 0;  // wall-clock seconds (UTC)
};

class LocalNotifications : public sd::EngineService {
public:
    explicit LocalNotifications(sd::Engine& engine);

    void Initialize(bool cancelPending);
    void CancelAllNotifications();
    // Schedules one notification at now + delay on the app's channel; returns its id.
    std::int32_t SendNotification(const std::string& title, const std::string& text, std::chrono::seconds delay,
                                  const std::string& smallIcon, const std::string& largeIcon,
                                  const std::string& customData);

    const std::vector<Notification>& pending() const { return pending_; }
    const std::vector<NotificationChannel>& channels() const { return channels_; }
    int initializeCount() const { return initializeCount_; }

    // Wall-clock seconds now (the clock read at start plus the real time since).
    std::int64_t now() const;
    // Tests: the wall clock at the component's start.
    void setStartClock(std::int64_t epochSeconds) { startClock_ = epochSeconds; }

    // One line per pending notification: its title, text, due time (UTC) and how far off it is.
    std::vector<std::string> describePending() const;
    static std::string formatUtc(std::int64_t epochSeconds);

    // The toast for a notification that fell due while the game runs.
    static constexpr float kToastSeconds = 4.0f;
    static constexpr const char* kToastName = "Notification Toast";
    const std::vector<Notification>& delivered() const { return delivered_; }

    void tick(sd::Engine& engine) override;

private:
    void load();
    void save();
    void showToast(const Notification& n);

    sd::Engine& engine_;
    std::int64_t startClock_ = 0;
    double startRealTime_ = 0;
    std::vector<Notification> pending_;
    std::vector<Notification> delivered_;  // fell due while running (shown as toasts)
    std::vector<NotificationChannel> channels_;
    int initializeCount_ = 0;
};

}  // namespace sd::notifications
