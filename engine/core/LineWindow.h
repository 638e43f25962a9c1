#pragma once
// A bounded window of text lines: what the log and the journal keep. At most `maxLines` lines; when
// full, the oldest go, those already read (takeNew) first, in blocks of half the window so that
// trimming stays rare, and what went is counted. The lines lie end to end in one buffer: a long run
// writes lines while levels come and go, and lines allocated one by one would each pin a page of
// memory a finished level freed.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sd {

class LineWindow {
public:
    explicit LineWindow(std::size_t maxLines) : maxLines_(maxLines) {}

    void add(std::string_view line);
    std::size_t size() const { return ends_.size(); }
    // Kept line i, oldest first (valid until the next add).
    std::string_view at(std::size_t i) const;
    // The kept lines as strings, made when asked for (tests and tools ask; a game at play does not)
    // and kept until the next change; the same vector each time.
    const std::vector<std::string>& all() const;
    // Lines added since the previous call; `droppedUnread`, when given, is set to the number of lines
    // that went before this call could see them.
    std::vector<std::string> takeNew(std::size_t* droppedUnread = nullptr);
    // Positions count every line ever added, so one taken before a drop still means the same line.
    std::size_t recorded() const { return dropped_ + ends_.size(); }
    std::size_t dropped() const { return dropped_; }
    std::size_t positionOf(std::size_t i) const { return dropped_ + i; }
    std::size_t indexOf(std::size_t position) const { return position > dropped_ ? position - dropped_ : 0; }
    void clear();

private:
    std::size_t maxLines_;
    std::string text_;               // the kept lines, end to end
    std::vector<std::size_t> ends_;  // where each kept line ends in text_
    std::size_t dropped_ = 0;        // lines dropped from the front
    std::size_t readCursor_ = 0;     // index of the first line not yet taken
    std::size_t droppedUnread_ = 0;  // dropped before takeNew saw them, since its last call
    mutable std::vector<std::string> copies_;
    mutable bool copiesCurrent_ = true;
};

}  // namespace sd
