#pragma once
// The start-up service calls the run-long ad placement object makes: when it wakes, the ad
// component, the notification component (cancelling whatever is pending) and the rate pop-up;
// before its first frame, the reminder notification.
#include <chrono>
#include <string>

namespace sd {
class Services;
}

namespace game {

// The reminder notification (its title, text and delay come from the AdsManager's scene data).
inline constexpr const char* kReminderSmallIcon = "icon_0";
inline constexpr const char* kReminderLargeIcon = "icon_1";
inline constexpr const char* kReminderCustomData = "Opened from Tessel Notification";

struct Reminder {
    std::string title;
    std::string text;
    std::chrono::seconds delay{0};
};

// hours x 3600 + minutes x 60 + seconds, without overflow; a negative total counts as 0.
std::chrono::seconds reminderDelay(int hours, int minutes, int seconds);

// Ad component initialise, notification initialise with cancel pending, rate pop-up request.
void requestStartupServices(sd::Services& services);
// Schedules the reminder.
void scheduleReminder(sd::Services& services, const Reminder& reminder);

}  // namespace game
