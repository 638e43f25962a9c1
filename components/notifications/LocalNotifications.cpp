/*
 * Keeps a schedule of notifications in memory and as JSON in the save store, and turns each one
 * that falls due during the run into a toast. Sending and cancelling change pending_ and save it
 * at once; tick moves due entries to delivered_ and saves again. Every due time is compared with
 * now(), which follows the engine's real time from a single reading of the system clock.
 */
#include "components/notifications/LocalNotifications.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "components/common/ToastStack.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace sd::notifications {

LocalNotifications::LocalNotifications(sd::Engine& engine)
    : engine_(engine),
      startClock_(std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch()).count()),
      startRealTime_(engine.time().realTimeExact()) {
    // Must come after both clock members are set, because load calls now() to drop entries already
    // due.
    load();
}

// The fraction of a second is cut off: a start clock of 1000 and 7.5 seconds of real time since
// give 1007. A system clock changed during the run has no effect.
std::int64_t LocalNotifications::now() const {
    return startClock_ + std::int64_t(engine_.time().realTimeExact() - startRealTime_);
}

void LocalNotifications::load() {
    pending_.clear();
    const std::string text = engine_.prefs().getString(kPendingKey);
    if (text.empty()) return;
    // With exceptions turned off, broken text yields a discarded value, which is not an array and
    // so takes the warning branch below.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_array()) {
        engine_.log().warn("notifications: the stored schedule is unreadable; starting with none");
        return;
    }
    for (const nlohmann::json& e : j) {
        if (!e.is_object()) continue;
        Notification n;
        n.id = e.value("id", 0);
        n.title = e.value("title", "");
        n.text = e.value("text", "");
        n.smallIcon = e.value("smallIcon", "");
        n.largeIcon = e.value("largeIcon", "");
        n.customData = e.value("data", "");
        n.channel = e.value("channel", "");
        // An entry without a due time gets 0 and is therefore dropped as long past.
        n.due = e.value("due", std::int64_t(0));
        // One that fell due while the game was not running has been shown by the system already.
        if (n.due > now()) pending_.push_back(std::move(n));
    }
}

// Writes the whole schedule anew. The key names must stay the same as those load reads, "data" for
// customData included.
void LocalNotifications::save() {
    nlohmann::json j = nlohmann::json::array();
    for (const Notification& n : pending_)
        j.push_back({{"id", n.id}, {"title", n.title}, {"text", n.text}, {"smallIcon", n.smallIcon},
                     {"largeIcon", n.largeIcon}, {"data", n.customData}, {"channel", n.channel}, {"due", n.due}});
    engine_.prefs().setString(kPendingKey, j.dump());
}

void LocalNotifications::Initialize(bool cancelPending) {
    // Later calls in the same run only raise the count, so the channel is listed once.
    if (initializeCount_++ == 0) channels_.push_back(kDefaultChannel);
    if (cancelPending) CancelAllNotifications();
}

// Covers both the scheduled notifications and the toasts on screen or waiting. The delivered_ list
// stays as it is.
void LocalNotifications::CancelAllNotifications() {
    engine_.journal().record("notification cancel-all");
    pending_.clear();
    save();
    engine_.service<sd::comp::ToastStack>().dismiss(kToastName);
}

std::int32_t LocalNotifications::SendNotification(const std::string& title, const std::string& text,
                                                  std::chrono::seconds delay, const std::string& smallIcon,
                                                  const std::string& largeIcon, const std::string& customData) {
    // A negative delay counts as none, so the notification is shown at the next tick.
    if (delay.count() < 0) delay = std::chrono::seconds(0);
    Notification n;
    // The counter is kept in the save store, so numbering carries on from one launch to the next,
    // starting at 1.
    n.id = engine_.prefs().getInt(kNextIdKey, 1);
    engine_.prefs().setInt(kNextIdKey, sd::math::addSaturated(n.id, 1));
    n.title = title;
    n.text = text;
    n.smallIcon = smallIcon;
    n.largeIcon = largeIcon;
    n.customData = customData;
    // Before Initialize has run there is no channel yet, and the default one's id is used.
    n.channel = channels_.empty() ? kDefaultChannel.id : channels_.front().id;
    n.due = now() + delay.count();
    pending_.push_back(n);
    save();
    engine_.journal().record("notification send " + std::to_string(delay.count()));
    return n.id;
}

// 0 gives "1970-01-01 00:00:00 UTC".
std::string LocalNotifications::formatUtc(std::int64_t epochSeconds) {
    const std::time_t t = std::time_t(epochSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}

std::vector<std::string> LocalNotifications::describePending() const {
    std::vector<std::string> out;
    const std::int64_t t = now();
    for (const Notification& n : pending_) {
        const std::int64_t in = n.due - t;
        // An entry already due but not yet handled by tick shows 0 seconds, not a negative number.
        out.push_back("\"" + n.title + "\" \"" + n.text + "\" due " + formatUtc(n.due) + " (in " +
                      std::to_string(in < 0 ? 0 : in) + " s) on " + n.channel);
    }
    return out;
}

void LocalNotifications::showToast(const Notification& n) {
    engine_.service<sd::comp::ToastStack>().show(n.title + "\n" + n.text, sd::AudioClip{"sounds/toast.wav"},
                                                 kToastName, kToastSeconds);
    engine_.log().info("notification: " + n.title);
}

void LocalNotifications::tick(sd::Engine& engine) {
    if (pending_.empty()) return;
    const std::int64_t t = now();
    bool changed = false;
    // Erasing moves the next entry into position i, so i advances only when nothing was removed.
    // The toast and the delivered_ copy are made first, while the entry still exists.
    for (std::size_t i = 0; i < pending_.size();) {
        if (pending_[i].due <= t) {
            showToast(pending_[i]);
            delivered_.push_back(pending_[i]);
            pending_.erase(pending_.begin() + std::ptrdiff_t(i));
            changed = true;
        } else {
            ++i;
        }
    }
    // One save covers all the entries that fell due in this tick, and a tick that delivers nothing
    // writes nothing.
    if (changed) save();
}

}  // namespace sd::notifications
