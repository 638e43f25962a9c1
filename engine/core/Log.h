#pragma once
// The engine log: every diagnostic line the game and the engine write. Lines are kept in a bounded
// window (LineWindow.h) so tests and the script runner can read them back; they are echoed to stderr
// when echo is on.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/LineWindow.h"

namespace sd {

class Log {
public:
    static constexpr std::size_t kMaxLines = 20000;  // a long soak run must not grow without bound

    void info(std::string_view line);
    void warn(std::string_view line);   // prefixed "warning: "
    void error(std::string_view line);  // prefixed "error: "

    // The lines kept, oldest first.
    const std::vector<std::string>& lines() const { return lines_.all(); }
    std::size_t size() const { return lines_.size(); }
    // Lines written since the previous call (the script runner's `log`).
    std::vector<std::string> takeNew() { return lines_.takeNew(); }
    bool contains(std::string_view needle) const;  // any line containing the text
    std::size_t count(std::string_view exactLine) const;
    void clear() { lines_.clear(); }

    void setEcho(bool on) { echo_ = on; }

private:
    void add(std::string_view prefix, std::string_view line);
    LineWindow lines_{kMaxLines};
    bool echo_ = false;
};

}  // namespace sd
