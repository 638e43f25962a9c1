/*
 * Wakes the ad, notification and rating components in turn, and passes a reminder on to the
 * notification component with fixed icons and custom data.
 */
#include "game/services/StartupServices.h"

#include "components/ads/AdMediation.h"
#include "components/notifications/LocalNotifications.h"
#include "components/rating/RatePopup.h"
#include "engine/core/Services.h"

namespace game {

std::chrono::seconds reminderDelay(int hours, int minutes, int seconds) {
    // The long long factors widen each product before it can overflow an int: 600000 hours is
    // 2,160,000,000 seconds. 1 h 30 min 15 s gives 5415.
    const long long total = 3600LL * hours + 60LL * minutes + seconds;
    return std::chrono::seconds(total < 0 ? 0 : total);
}

void requestStartupServices(sd::Services& services) {
    services.get<sd::ads::AdMediation>().initialise();
    services.get<sd::notifications::LocalNotifications>().Initialize(true);
    services.get<sd::rating::RatePopup>().ShowRatePopup();
}

void scheduleReminder(sd::Services& services, const Reminder& r) {
    services.get<sd::notifications::LocalNotifications>().SendNotification(
        r.title, r.text, r.delay, kReminderSmallIcon, kReminderLargeIcon, kReminderCustomData);
}

}  // namespace game
