#pragma once
// The replay file: "SDRP", a format version, the length and CRC-32 of the body, then the body, its
// channels packed small (runs and small steps of each command channel in half-bytes, frame lengths
// in whole milliseconds where they are, the pose track in centimetres and 1/32767 rotation steps
// from one sample to the next). A file that is cut short, damaged, of another version or made for
// another physics step is refused with the reason; nothing of it is used.
#include <filesystem>
#include <string>

#include "components/replay/Replay.h"

namespace sd::replay {

inline constexpr std::uint16_t kReplayVersion = 1;

std::string encodeReplay(const Replay& replay);
// False with `error` saying what is wrong (`replay` is then left as it was).
bool decodeReplay(const std::string& bytes, Replay& replay, std::string& error);

// Written whole beside the file and renamed over it: a crash leaves the old file or the new one.
bool writeReplayFile(const std::filesystem::path& file, const Replay& replay, std::string& error);
// False with `error` = "<file>: <reason>".
bool readReplayFile(const std::filesystem::path& file, Replay& replay, std::string& error);

}  // namespace sd::replay
