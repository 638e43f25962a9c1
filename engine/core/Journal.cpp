/*
 * Searches the kept lines oldest first, converting between lasting positions and current window
 * indexes.
 */
#include "engine/core/Journal.h"

namespace sd {

long Journal::find(std::string_view line, std::size_t from) const {
    for (std::size_t i = lines_.indexOf(from); i < lines_.size(); ++i)
        if (lines_.at(i) == line) return long(lines_.positionOf(i));
    return -1;
}

}  // namespace sd
