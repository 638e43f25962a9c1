/*
 * Prints what the notification service describes as pending, one line each, then shuts the engine
 * down, without starting a scene or running a frame.
 */
#include "app/PendingNotifications.h"

#include <ostream>

#include "components/notifications/LocalNotifications.h"

namespace sd::app {

int printPendingNotifications(Engine& engine, std::ostream& out) {
    const auto lines = engine.service<sd::notifications::LocalNotifications>().describePending();
    if (lines.empty()) out << "no pending notifications\n";
    for (const std::string& l : lines) out << l << '\n';
    out << std::flush;
    engine.shutdown();
    return 0;
}

}  // namespace sd::app
