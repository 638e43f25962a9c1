// The save store. Values live in an in-memory map that serves every read; writes mark their key
// dirty, and commit() writes the dirty keys to SQLite in one transaction. One connection per process.
#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrivateFiles.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace sd {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.sqlite";

// Another process holding the lock (a database browser, a backup tool) is waited for this long before
// a frame's commit gives up and retries next frame: short, so that a held lock costs frames a little
// time instead of freezing the game.
constexpr int kBusyTimeoutMs = 20;
// At start the store is waited for longer: until it opens, reads see defaults, not the saved progress.
constexpr int kStartBusyTimeoutMs = 500;
// A store that cannot be opened is tried again after 0, 1, 3, 7... commits, then every 64th: often
// enough that saving resumes about a second after the cause goes away, rarely enough that a store
// that stays shut costs the frames nothing.
constexpr int kMaxRetryGap = 63;

// Type codes of the `type` column.
enum StoredType : int { kInt = 1, kFloat = 2, kString = 3 };

// Floats are stored as their 32-bit pattern in an INTEGER: SQLite turns a NaN into NULL and does not
// promise to keep -0.0, and the game must read back exactly the float it wrote.
std::int64_t floatBits(float value) { return std::bit_cast<std::uint32_t>(value); }
float floatFromBits(std::int64_t bits) { return std::bit_cast<float>(static_cast<std::uint32_t>(bits)); }

bool sameValue(std::int32_t a, std::int32_t b) { return a == b; }
bool sameValue(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool sameValue(const std::string& a, std::string_view b) { return a == b; }

// Lets the map be searched with a string_view, so that a read allocates nothing. Deliberately not
// noexcept: libstdc++ then keeps each node's hash code, as it does for std::hash<std::string>, instead of
// rehashing keys while it walks a bucket (which made reads twice as slow).
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

struct Entry {
    Prefs::Value value;
    bool dirty = false;  // written since the last successful commit
};

using Map = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

// Result codes that say SQLite read the file and found it is not a usable database. Everything else
// (cannot open, permission, too many files, I/O, busy, full, read-only) says nothing about the file:
// it may hold the player's progress and must stay where it is.
bool isDamage(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return true;
    default:
        return false;
    }
}

// Why opening failed: `damaged` when the file should be moved aside.
struct OpenError {
    bool damaged = false;
    std::string reason;
};

// SQLite's message, with the system's reason when there is one ("unable to open database file
// (Permission denied)").
std::string sqliteReason(sqlite3* db) {
    if (!db) return "out of memory";
    std::string reason = sqlite3_errmsg(db);
    if (const int err = sqlite3_system_errno(db); err != 0)
        reason += std::string(" (") + std::strerror(err) + ")";
    return reason;
}

std::string textColumn(sqlite3_stmt* stmt, int column) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

}  // namespace

struct Prefs::Impl {
    Impl(const fs::path& directory, Log& log, Access access);
    ~Impl();

    template <class Stored, class Arg>
    void set(std::string_view key, const Arg& value);
    template <class T>
    const T* get(std::string_view key) const;

    bool commit();
    bool retryOpen(bool now);

    bool openStore(int busyTimeoutMs, bool mayMoveAside, std::string& error);
    void openReadOnly();
    void tightenStorePermissions();
    std::optional<OpenError> tryOpen(int busyTimeoutMs);
    bool prepareStatements();
    void loadRows();
    int bindUpsert(const std::string& key, const Value& value);
    bool writePending(std::string& error);
    void close(bool leaveFilesAsTheyAre = false);
    bool moveAside(const std::string& reason, std::string& error);
    void failed(const std::string& error);
    void cannotOpen(const std::string& reason);

    Log& log;
    fs::path dir;   // empty: memory only
    fs::path path;  // dir / prefs.sqlite
    Map values;
    std::vector<Map::value_type*> pending;  // map nodes are stable, so pointers to them stay valid

    sqlite3* db = nullptr;
    sqlite3_stmt* beginStmt = nullptr;
    sqlite3_stmt* upsertStmt = nullptr;
    sqlite3_stmt* commitStmt = nullptr;
    sqlite3_stmt* rollbackStmt = nullptr;
    bool failing = false;  // the last open or commit failed and was logged; stay quiet until it works
    bool readOnly = false;
    int retryGap = 0;      // commits between the last failed open and the next try
    int commitsToWait = 0; // commits left before the next try
    std::size_t openAttempts = 0;
};

Prefs::Impl::Impl(const fs::path& directory, Log& logRef, Access access)
    : log(logRef), dir(directory), readOnly(access == Access::ReadOnly) {
    if (dir.empty())
        return;
    path = dir / kFileName;
    if (readOnly) {
        openReadOnly();
        return;
    }
    std::string error;
    if (!openStore(kStartBusyTimeoutMs, true, error))
        cannotOpen(error);
}

Prefs::Impl::~Impl() {
    // The last chance to save: a store that could not be opened is tried once more, whatever the gap.
    if (!db && !dir.empty() && !readOnly && !pending.empty())
        retryOpen(true);
    commit();
    if (!pending.empty())
        log.error("prefs: changes lost, not saved to " + path.string() + ": " + std::to_string(pending.size()));
    close();
}

template <class Stored, class Arg>
void Prefs::Impl::set(std::string_view key, const Arg& value) {
    auto it = values.find(key);
    if (it == values.end()) {
        it = values.emplace(std::string(key), Entry{Value(std::in_place_type<Stored>, value)}).first;
    } else {
        const Stored* current = std::get_if<Stored>(&it->second.value);
        if (current && sameValue(*current, value))
            return;  // unchanged: nothing to write
        it->second.value.template emplace<Stored>(value);
    }
    if (!it->second.dirty) {
        it->second.dirty = true;
        pending.push_back(&*it);
    }
}

template <class T>
const T* Prefs::Impl::get(std::string_view key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second.value);
}

// Tries to open a store that could not be opened before, when its turn has come (or `now`). A retry
// never moves a file aside: that is decided once, at start.
bool Prefs::Impl::retryOpen(bool now) {
    if (!now && commitsToWait > 0) {
        --commitsToWait;
        return false;
    }
    std::string error;
    if (openStore(kBusyTimeoutMs, false, error)) {
        retryGap = commitsToWait = 0;
        return true;
    }
    cannotOpen(error);
    return false;
}

bool Prefs::Impl::commit() {
    if (readOnly) {
        // Nothing is ever written: the changes live in memory for this run only.
        for (auto* node : pending)
            node->second.dirty = false;
        pending.clear();
        return true;
    }
    if (!dir.empty()) {
        std::string error;
        // A store that could not be opened is retried, written or not, so that the saved values
        // replace the defaults soon after it opens.
        if (!db && !retryOpen(false))
            return pending.empty();
        if (!pending.empty() && !writePending(error)) {
            failed(error);
            return false;
        }
    }
    for (auto* node : pending)
        node->second.dirty = false;
    pending.clear();
    if (failing) {
        failing = false;
        log.info("prefs: saving to " + path.string() + " works again");
    }
    return true;
}

void Prefs::Impl::failed(const std::string& error) {
    if (failing)
        return;
    failing = true;
    log.error("prefs: cannot save to " + path.string() + ": " + error +
              "; changes are kept in memory and saving is retried");
}

// An open that failed for a reason other than damage: logged once, tried again after a growing gap.
void Prefs::Impl::cannotOpen(const std::string& reason) {
    commitsToWait = retryGap;
    retryGap = std::min(retryGap * 2 + 1, kMaxRetryGap);
    if (failing)
        return;
    failing = true;
    log.error("prefs: cannot open the save store: " + reason + "; progress is kept in memory and retried");
}

// Opens the file and loads the stored values; a damaged file is moved aside and a fresh store started
// when `mayMoveAside`. When the store opens late (it was locked at start), a saved value replaces
// what the game wrote under that key meanwhile (it ran on defaults); keys the file does not have keep
// what was written.
bool Prefs::Impl::openStore(int busyTimeoutMs, bool mayMoveAside, std::string& error) {
    ++openAttempts;
    if (!makePrivateDirectory(dir, error))
        return false;
    tightenStorePermissions();
    std::optional<OpenError> failure = tryOpen(busyTimeoutMs);
    if (failure && failure->damaged && mayMoveAside) {
        close(true);
        if (!moveAside(failure->reason, error))
            return false;
        failure = tryOpen(busyTimeoutMs);
    }
    if (failure) {
        close(failure->damaged);
        error = path.string() + ": " + failure->reason;
        return false;
    }
    loadRows();
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return true;
}

// Another copy of the game owns the store: read what it has saved so far, once, and never write.
void Prefs::Impl::openReadOnly() {
    std::error_code ec;
    if (!fs::exists(path, ec))
        return;  // nothing saved yet: defaults
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(db, kStartBusyTimeoutMs);
    if (rc == SQLITE_OK)
        loadRows();
    else
        log.error("prefs: cannot read the save store " + path.string() + ": " + sqliteReason(db));
    close(true);
}

// Group and other permissions come off the directory and the store's files, with one line saying so.
void Prefs::Impl::tightenStorePermissions() {
    std::string changed;
    for (const fs::path& p : {dir, path, withSuffix(path, "-wal"), withSuffix(path, "-shm")}) {
        const std::string what = tightenPermissions(p);
        if (!what.empty())
            changed += (changed.empty() ? "" : ", ") + what;
    }
    if (!changed.empty())
        log.warn("prefs: the save store was readable by other users; now only its owner's: " + changed);
}

std::optional<OpenError> Prefs::Impl::tryOpen(int busyTimeoutMs) {
    std::error_code ec;
    const bool existed = fs::exists(fs::symlink_status(path, ec));
    auto fail = [&](int rc, std::string what) {
        const bool damaged = isDamage(rc) && existed;
        return std::optional<OpenError>(OpenError{damaged, what + ": " + sqliteReason(db)});
    };
    // Made here, 0600, rather than by SQLite under the umask; its -wal and -shm take the same mode.
    if (!existed)
        createPrivateFile(path);

    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc, "cannot open");
    sqlite3_busy_timeout(db, busyTimeoutMs);

    // quick_check answers one row "ok", or rows that describe the damage.
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    std::string check;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            check = textColumn(stmt, 0);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW)
        return fail(rc, "cannot read");
    if (check != "ok")
        return std::optional<OpenError>(OpenError{true, "quick_check: " + check});

    // A prefs table of another shape, or a database of other tables and none of ours, is another
    // program's file: treat it like a damaged store. Checked before anything is written, so that such
    // a file is moved aside unchanged.
    rc = sqlite3_prepare_v2(db,
                            "SELECT count(*), count(*) FILTER (WHERE name = 'prefs') FROM sqlite_schema "
                            "WHERE type = 'table'",
                            -1, &stmt, nullptr);
    bool hasTable = false, otherTables = false;
    if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        hasTable = sqlite3_column_int(stmt, 1) > 0;
        otherTables = sqlite3_column_int(stmt, 0) > sqlite3_column_int(stmt, 1);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW)
        return fail(rc, "cannot read the schema");
    if (!hasTable && otherTables)
        return std::optional<OpenError>(OpenError{true, "not a store of this game: a database without its prefs table"});
    if (hasTable && !prepareStatements()) {
        const bool foreign = sqlite3_errcode(db) == SQLITE_ERROR;  // no such column, no unique key
        return std::optional<OpenError>(
            OpenError{foreign, std::string(foreign ? "not a store of this game: " : "cannot prepare: ") + sqlite3_errmsg(db)});
    }

    // WAL: a commit appends to the log, so a crash mid-commit never damages what was committed before.
    // synchronous=NORMAL is enough with WAL (a committed frame survives a crash of the game) and is set
    // explicitly because Debian builds SQLite with FULL as the default.
    rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
    std::string mode;
    if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
        mode = textColumn(stmt, 0);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW)
        return fail(rc, "cannot switch to WAL");
    if (mode != "wal")
        log.warn("prefs: " + path.string() + " cannot use WAL here, journal mode is \"" + mode + "\"");
    rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc, "cannot set synchronous");

    if (!hasTable) {
        rc = sqlite3_exec(db,
                          "CREATE TABLE IF NOT EXISTS prefs("
                          "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc, "cannot create the table");
        if (!prepareStatements())
            return fail(sqlite3_errcode(db), "cannot prepare statements");
    }
    return std::nullopt;
}

bool Prefs::Impl::prepareStatements() {
    struct Prepared {
        sqlite3_stmt** stmt;
        const char* sql;
    };
    const Prepared statements[] = {
        {&beginStmt, "BEGIN IMMEDIATE"},
        {&upsertStmt, "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                      "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&commitStmt, "COMMIT"},
        {&rollbackStmt, "ROLLBACK"},
    };
    for (const Prepared& p : statements) {
        if (sqlite3_prepare_v3(db, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.stmt, nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

void Prefs::Impl::loadRows() {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &stmt, nullptr) != SQLITE_OK) {
        log.error("prefs: cannot read " + path.string() + ": " + sqlite3_errmsg(db));
        return;
    }
    std::size_t skipped = 0, replaced = 0;
    std::string firstSkipped, firstReplaced;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::string key = textColumn(stmt, 0);
        const int type = sqlite3_column_int(stmt, 1);
        const int storage = sqlite3_column_type(stmt, 2);
        std::optional<Value> value;
        if (type == kInt && storage == SQLITE_INTEGER) {
            const std::int64_t v = sqlite3_column_int64(stmt, 2);
            if (v >= INT32_MIN && v <= INT32_MAX)
                value.emplace(std::in_place_type<std::int32_t>, static_cast<std::int32_t>(v));
        } else if (type == kFloat && storage == SQLITE_INTEGER) {
            const std::int64_t v = sqlite3_column_int64(stmt, 2);
            if (v >= 0 && v <= UINT32_MAX)
                value.emplace(std::in_place_type<float>, floatFromBits(v));
        } else if (type == kString && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
            const char* text = static_cast<const char*>(sqlite3_column_blob(stmt, 2));
            value.emplace(std::in_place_type<std::string>, text ? text : "",
                          static_cast<std::size_t>(sqlite3_column_bytes(stmt, 2)));
        }
        if (!value || sqlite3_column_type(stmt, 0) != SQLITE_TEXT) {
            if (skipped++ == 0)
                firstSkipped = key;
            continue;
        }
        // A store that opens late: the game ran on defaults until now, so a value it wrote meanwhile
        // under a saved key (an unlocked-level count of 1 over a saved 7) gives way to the saved one.
        auto [it, added] = values.try_emplace(std::move(key), Entry{*value});
        if (!added && it->second.value != *value) {
            it->second.value = std::move(*value);
            if (replaced++ == 0)
                firstReplaced = it->first;
        }
    }
    if (rc != SQLITE_DONE)
        log.error("prefs: reading " + path.string() + " stopped early: " + sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (skipped > 0)
        log.warn("prefs: ignored " + std::to_string(skipped) + " stored values of unknown type in " +
                 path.string() + " (first: \"" + firstSkipped + "\")");
    if (replaced > 0)
        log.warn("prefs: " + path.string() + " opened late: its saved values replace " + std::to_string(replaced) +
                 " written before it opened (first: \"" + firstReplaced + "\")");
}

// Binds one key and its value to the upsert. The strings stay owned by the map.
int Prefs::Impl::bindUpsert(const std::string& key, const Value& value) {
    int rc = sqlite3_bind_text64(upsertStmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsertStmt, 2, kInt);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsertStmt, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsertStmt, 2, kFloat);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(upsertStmt, 3, floatBits(*f));
    } else {
        const std::string& text = std::get<std::string>(value);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsertStmt, 2, kString);
        if (rc == SQLITE_OK) rc = sqlite3_bind_text64(upsertStmt, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    return rc;
}

bool Prefs::Impl::writePending(std::string& error) {
    auto run = [&](sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc == SQLITE_DONE;
    };
    bool ok = run(beginStmt);
    for (std::size_t i = 0; ok && i < pending.size(); ++i)
        ok = bindUpsert(pending[i]->first, pending[i]->second.value) == SQLITE_OK && run(upsertStmt);
    if (ok)
        ok = run(commitStmt);
    if (!ok) {
        error = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db))
            run(rollbackStmt);
    }
    sqlite3_clear_bindings(upsertStmt);
    return ok;
}

// Closing normally folds the WAL into the file and deletes it. A damaged store is closed leaving its
// files as they are, so that what is moved aside is what was found.
void Prefs::Impl::close(bool leaveFilesAsTheyAre) {
    if (db && leaveFilesAsTheyAre) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        int persist = 1;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    }
    for (sqlite3_stmt** stmt : {&beginStmt, &upsertStmt, &commitStmt, &rollbackStmt}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db) {
        sqlite3_close(db);
        db = nullptr;
    }
}

// Keeps the damaged file (and its -wal and -shm) as prefs.sqlite.corrupt-<n>, the first free n.
// False with `error` set when it cannot be moved.
bool Prefs::Impl::moveAside(const std::string& reason, std::string& error) {
    std::error_code ec;
    fs::path aside;
    for (int n = 1;; ++n) {
        aside = withSuffix(path, ".corrupt-" + std::to_string(n));
        if (!fs::exists(fs::symlink_status(aside, ec)))
            break;
    }
    fs::rename(path, aside, ec);
    if (ec) {
        error = "store file is damaged (" + reason + ") and cannot be moved aside: " + ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path side = withSuffix(path, suffix);
        std::error_code sideEc;
        if (fs::exists(fs::symlink_status(side, sideEc)))
            fs::rename(side, withSuffix(aside, suffix), sideEc);
    }
    log.error("prefs: store file " + path.string() + " is damaged (" + reason + "); moved it aside to " +
              aside.string() + " and started a fresh store");
    return true;
}

Prefs::Prefs(const fs::path& dir, Log& log, Access access) : impl_(std::make_unique<Impl>(dir, log, access)) {}
Prefs::~Prefs() = default;

std::int32_t Prefs::getInt(std::string_view key, std::int32_t def) const {
    const auto* v = impl_->get<std::int32_t>(key);
    return v ? *v : def;
}

float Prefs::getFloat(std::string_view key, float def) const {
    const auto* v = impl_->get<float>(key);
    return v ? *v : def;
}

std::string Prefs::getString(std::string_view key, std::string_view def) const {
    const auto* v = impl_->get<std::string>(key);
    return v ? *v : std::string(def);
}

void Prefs::setInt(std::string_view key, std::int32_t value) { impl_->set<std::int32_t>(key, value); }
void Prefs::setFloat(std::string_view key, float value) { impl_->set<float>(key, value); }
void Prefs::setString(std::string_view key, std::string_view value) { impl_->set<std::string>(key, value); }

bool Prefs::has(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

const Prefs::Value* Prefs::find(std::string_view key) const {
    auto it = impl_->values.find(key);
    return it == impl_->values.end() ? nullptr : &it->second.value;
}

std::size_t Prefs::size() const { return impl_->values.size(); }
std::size_t Prefs::openAttempts() const { return impl_->openAttempts; }
bool Prefs::commit() { return impl_->commit(); }
bool Prefs::dirty() const { return !impl_->pending.empty(); }
fs::path Prefs::file() const { return impl_->path; }

fs::path defaultDataDir(std::string_view game, std::string_view dataDirVariable) {
    if (!dataDirVariable.empty())
        if (const char* dir = std::getenv(std::string(dataDirVariable).c_str()); dir && *dir) return fs::path(dir);
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / game;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || !*home)
        return {};  // nowhere to keep it: the store stays in memory
    return fs::path(home) / ".local" / "share" / game;
}

}  // namespace sd
