/*
 * Reads settings text or a file into a record through its field list and gathers the problems as
 * finished lines. Failures come in two grades: an unreadable document stops before binding, so the
 * record is left as the caller passed it, while a bad entry only adds a line. The caller then
 * writes the report to the log.
 */
#include "components/common/SettingsFile.h"

#include "engine/core/Log.h"
#include "engine/core/TextFile.h"

namespace sd::comp {

namespace {

const char* outcomeText(SettingsOutcome outcome) {
    switch (outcome) {
        case SettingsOutcome::DefaultKept: return "the default is kept";
        case SettingsOutcome::Ignored: return "ignored";
        case SettingsOutcome::Skipped: return "skipped";
    }
    return "";
}

}  // namespace

void SettingsReport::add(const std::string& path, const std::string& message, const std::string& value,
                         SettingsOutcome outcome) {
    // For file a.json, path "ready", value "x" in quotes, message "expects a number" and
    // DefaultKept, the line is: a.json: field 'ready': value "x": expects a number; the default is
    // kept.
    std::string line = file_ + ": field '" + path + "': ";
    if (!value.empty()) line += "value " + value + ": ";
    line += message + "; " + outcomeText(outcome);
    lines_.push_back(std::move(line));
}

void SettingsReport::unreadable(const std::string& why) {
    // This flag is what makes log() write errors instead of warnings; nothing sets it back to
    // true.
    readable_ = false;
    lines_.push_back(file_ + ": " + why);
}

void SettingsReport::log(Log& log, std::string_view prefix, std::string_view whenUnreadable) const {
    const std::string lead = std::string(prefix) + ": ";
    if (!readable_) {
        // `whenUnreadable` tells the reader of the log what the component does without its file,
        // so it is added only here.
        for (const std::string& line : lines_) log.error(lead + line + "; " + std::string(whenUnreadable));
        return;
    }
    for (const std::string& line : lines_) log.warn(lead + line);
}

SettingsReport readSettings(std::string_view text, const std::string& label,
                            const std::function<void(Fields&)>& describe) {
    SettingsReport report(label);
    loader::Json doc;
    std::string error;
    if (!loader::parseJsonText(text, doc, error)) {
        report.unreadable(error);
        return report;
    }
    // Text such as [1, 2] is valid JSON but has no keys to bind, so it is refused with the type
    // that was found.
    if (!doc.is_object()) {
        report.unreadable(std::string("expects a JSON object, got ") + loader::jsonTypeName(doc));
        return report;
    }
    std::vector<loader::BindProblem> problems;
    loader::bindSettings(describe, doc, problems);
    // The binder's problems go in first, so lines a component adds to the returned report follow
    // them.
    for (const loader::BindProblem& p : problems) report.add(p.path, p.message, p.value, p.outcome);
    return report;
}

SettingsReport readSettingsFile(const std::filesystem::path& file, const std::function<void(Fields&)>& describe) {
    std::string text, error;
    if (!readTextFile(file, text, error)) {
        SettingsReport report(file.string());
        // The report gives this fixed wording; the detail in `error` is not passed on.
        report.unreadable("cannot be read");
        return report;
    }
    return readSettings(text, file.string(), describe);
}

// Dumping through JSON adds the quotes and escapes, so AdMob becomes "AdMob", and an empty name
// becomes a pair of quotes, which add() still prints as a value.
std::string settingsValue(const std::string& text) { return loader::Json(text).dump(); }

}  // namespace sd::comp
