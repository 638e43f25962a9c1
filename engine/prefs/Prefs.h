#pragma once
// The save store: 32-bit integers, 32-bit floats and strings under case-sensitive string keys.
//
// Reads are served from memory. Writes are visible to every later read at once and are committed
// to SQLite (WAL, synchronous=NORMAL) in one transaction per frame by the engine, and at scene
// change and quit, so a crash or kill loses at most the current frame's writes.
//
// One type per key: a write replaces the key's value and its type. A read of a key that holds
// another type returns the read's default (0, 0.0, "" or the given default), as if absent; it is
// never converted.
//
// The store file is prefs.sqlite in the data directory. Only damage moves it aside: a file SQLite
// reads and finds is not a database, or corrupt (its quick_check fails), or a database of another
// program, is renamed prefs.sqlite.corrupt-<n> with a log line and a fresh store is used; at most
// once per launch, and only when the game starts. A store that cannot be opened at all (permission
// denied, too many open files, an I/O error, a -wal that is a directory) stays where it is: the game
// runs on the values in memory, logs one line and retries the open at later commits with a growing
// gap (every 64th commit at most), never renaming anything. A failed commit (disk full, read-only
// directory) is logged once; the values stay in memory and the next commit retries.
//
// A store locked by another process at start is not damage either: until it opens the game runs on
// defaults; when it opens, its saved values replace what was written under the same keys meanwhile
// (a count written from a default must not overwrite the saved progress), and keys the file does not
// hold keep what was written.
//
// Saves are private: the data directory is created 0700 and the store's files 0600 whatever the
// umask, and wider permissions found at open are tightened (with one log line).
//
// A read-only store (a second copy of the game on the same save) reads the saved values once and
// never writes: its changes live in memory until it closes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace sd {

class Log;

// Where the save store lives: the application's own variable `dataDirVariable` if it is set (none
// when empty), else $XDG_DATA_HOME/<game>/, else $HOME/.local/share/<game>/ (empty, so memory only,
// when there is no home at all). See AppIdentity.h.
std::filesystem::path defaultDataDir(std::string_view game, std::string_view dataDirVariable);

class Prefs {
public:
    using Value = std::variant<std::int32_t, float, std::string>;

    enum class Access { ReadWrite, ReadOnly };

    // Opens (or creates) the store in `dir`. An empty `dir` keeps everything in memory only.
    Prefs(const std::filesystem::path& dir, Log& log, Access access = Access::ReadWrite);
    ~Prefs();  // commits
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    std::int32_t getInt(std::string_view key, std::int32_t def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    // For tests and tools (the game never asks): whether a key is present, and its value.
    bool has(std::string_view key) const;
    const Value* find(std::string_view key) const;
    std::size_t size() const;
    // How many times the store file has been opened, a failed open included.
    std::size_t openAttempts() const;

    // Writes the pending changes in one transaction. Returns true when nothing is left pending.
    bool commit();
    bool dirty() const;
    std::filesystem::path file() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace sd
