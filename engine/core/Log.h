#pragma once
// The engine log: every diagnostic line the game and the engine write. Lines are kept (up to a bound)
// so tests and the script runner can read them back; they are echoed to stderr when echo is on.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sd {

class Log {
public:
    void info(std::string_view line);
    void warn(std::string_view line);   // prefixed "warning: "
    void error(std::string_view line);  // prefixed "error: "

    const std::vector<std::string>& lines() const { return lines_; }
    // Lines written since the previous call (the script runner's `log`).
    std::vector<std::string> takeNew();
    bool contains(std::string_view needle) const;  // any line containing the text
    std::size_t count(std::string_view exactLine) const;
    void clear();

    void setEcho(bool on) { echo_ = on; }

private:
    void add(std::string line);
    std::vector<std::string> lines_;
    std::size_t readCursor_ = 0;
    std::size_t dropped_ = 0;
    bool echo_ = false;
};

}  // namespace sd
