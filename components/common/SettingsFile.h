#pragma once
// Reading a component's settings file (content/config/*.json) through the field list of its
// settings record, with the binder scene files use. One bad entry costs only itself: each is
// reported with the file, the key path, the value found and what was expected, in the scene
// binder's words, and the rest of the file is used:
//   - a value of the wrong kind or out of range: its field keeps its default;
//   - an unknown key: ignored;
//   - a list entry without a field it must have (or not of the list's kind): left out of the list;
//   - a missing entry of a fixed-size list: reported, its place left empty.
// A file that cannot be read, or is not one JSON object, gives nothing but the defaults.
//
//   AdsConfig config;
//   SettingsReport report = readSettingsFile(engine.contentDir() / "config/ads.json", config);
//   report.log(engine.log(), "ads");
//
// A line: "content/config/ads.json: field 'interstitial[1].ready': value "Always": expects "always",
// "never" or a number, 0 or more; the default is kept".
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/SceneLoaderBind.h"

namespace sd {
class Log;
}

namespace sd::comp {

using SettingsOutcome = loader::BindProblem::Outcome;

class SettingsReport {
public:
    explicit SettingsReport(std::string file) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }
    // False when the file could not be read or is not a JSON object: nothing of it was used.
    bool readable() const { return readable_; }
    // One line per problem: the binder's in the order of the file, then the component's own checks.
    const std::vector<std::string>& lines() const { return lines_; }

    // A problem the binder found, or one of the component's own checks (an address refused, a name
    // listed twice), written the same way. `value` is JSON text, empty when there is none.
    void add(const std::string& path, const std::string& message, const std::string& value, SettingsOutcome outcome);
    void unreadable(const std::string& why);

    // Writes every line to the log, prefixed "<prefix>: " (warnings; an unreadable file is an error,
    // followed by `whenUnreadable`, e.g. "no ad networks configured").
    void log(Log& log, std::string_view prefix, std::string_view whenUnreadable = "the defaults are used") const;

private:
    std::string file_;
    bool readable_ = true;
    std::vector<std::string> lines_;
};

// Binds the text of a settings file (named `label` in the report) through `describe`.
SettingsReport readSettings(std::string_view text, const std::string& label,
                            const std::function<void(Fields&)>& describe);
SettingsReport readSettingsFile(const std::filesystem::path& file, const std::function<void(Fields&)>& describe);

template <Record R>
SettingsReport readSettings(std::string_view text, const std::string& label, R& record) {
    return readSettings(text, label, [&record](Fields& f) { record.describe(f); });
}
template <Record R>
SettingsReport readSettingsFile(const std::filesystem::path& file, R& record) {
    return readSettingsFile(file, [&record](Fields& f) { record.describe(f); });
}

// The JSON text of a string value, for SettingsReport::add ("\"javascript:alert(1)\"").
std::string settingsValue(const std::string& text);

// Leaves out of the list at `path` each entry whose name (`nameOf(entry)`) an earlier entry has,
// reporting it.
template <class T, class NameOf>
void dropRepeatedNames(std::vector<T>& entries, NameOf nameOf, const std::string& path, SettingsReport& report) {
    std::vector<T> kept;
    for (T& e : entries) {
        bool repeated = false;
        for (const T& earlier : kept) repeated = repeated || nameOf(earlier) == nameOf(e);
        if (repeated) {
            report.add(path, "a name listed twice: the later entry", settingsValue(nameOf(e)), SettingsOutcome::Skipped);
            continue;
        }
        kept.push_back(std::move(e));
    }
    entries = std::move(kept);
}

}  // namespace sd::comp
