#include "game/services/StartupServices.h"

#include "components/ads/AdMediation.h"
#include "components/notifications/LocalNotifications.h"
#include "components/rating/RatePopup.h"

namespace game {

std::chrono::seconds reminderDelay(int hours, int minutes, int seconds) {
    const long long total = 3600LL * hours + 60LL * minutes + seconds;
    return std::chrono::seconds(total < 0 ? 0 : total);
}

void requestStartupServices(sd::Engine& engine) {
    engine.service<sd::ads::AdMediation>().initialise();
    engine.service<sd::notifications::LocalNotifications>().Initialize(true);
    engine.service<sd::rating::RatePopup>().ShowRatePopup();
}

void scheduleReminder(sd::Engine& engine, const Reminder& r) {
    engine.service<sd::notifications::LocalNotifications>().SendNotification(
        r.title, r.text, r.delay, kReminderSmallIcon, kReminderLargeIcon, kReminderCustomData);
}

}  // namespace game
