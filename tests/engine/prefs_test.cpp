// The save store through a real SQLite file in a temporary directory.
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "tests/support/EnvVar.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sd {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Counts lines, not occurrences: a line holding the text twice still adds one. The tests use it
// where a message must be logged exactly once, which a plain contains() could not tell from a
// message repeated on each frame.
std::size_t linesContaining(const Log& log, std::string_view needle) {
    std::size_t n = 0;
    for (const std::string& line : log.lines())
        n += line.find(needle) != std::string::npos;
    return n;
}

// Gives the raw bytes, nul bytes and line ends included. A file that cannot be opened gives an
// empty string rather than an error, so a comparison with a missing file is a comparison with "".
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The length comes from the view, so bytes after an embedded nul are
// written too, which the fake SQLite header in the damage cases relies on.
void writeFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// ---- values, types and keys ----

// What each of the six reads returns after a sequence of writes to the key "k".
struct ReadCase {
    const char* what;
    std::function<void(Prefs&)> write;
    // Expected results of the same read without a default and with the default 1. The default
    // differs from the built-in 0 so that a stored 0, which reads 0 both times, can be told from
    // an absent key, which reads 0 and then 1.
    std::int32_t getInt, getIntDefault1;
    float getFloat, getFloatDefault15;
    std::string getString, getStringDefaultD;
};

// A read of another type acts as if the key were absent; nothing is converted. After setInt("k",
// 42) the int reads give 42 and 42, the float reads 0 and 1.5, and the string reads "" and "d".
// The last three rows change the type of an existing key, so a leftover of the old type would show
// in its reads.
const ReadCase kReadCases[] = {
    {"absent", [](Prefs&) {}, 0, 1, 0.0f, 1.5f, "", "d"},
    {"int 42", [](Prefs& p) { p.setInt("k", 42); }, 42, 42, 0.0f, 1.5f, "", "d"},
    {"int 0 is not absent", [](Prefs& p) { p.setInt("k", 0); }, 0, 0, 0.0f, 1.5f, "", "d"},
    {"float 2.5", [](Prefs& p) { p.setFloat("k", 2.5f); }, 0, 1, 2.5f, 2.5f, "", "d"},
    {"string \"42\" is not read as a number", [](Prefs& p) { p.setString("k", "42"); }, 0, 1, 0.0f, 1.5f, "42", "42"},
    {"empty string is not absent", [](Prefs& p) { p.setString("k", ""); }, 0, 1, 0.0f, 1.5f, "", ""},
    {"int then string: the type is replaced",
     [](Prefs& p) { p.setInt("k", 5); p.setString("k", "LevelComplete"); }, 0, 1, 0.0f, 1.5f, "LevelComplete", "LevelComplete"},
    {"string then float", [](Prefs& p) { p.setString("k", "x"); p.setFloat("k", -3.0f); }, 0, 1, -3.0f, -3.0f, "", "d"},
    {"float then int", [](Prefs& p) { p.setFloat("k", 7.0f); p.setInt("k", 7); }, 7, 7, 0.0f, 1.5f, "", "d"},
};

// Runs each row twice, once on the live object and once through the file, so the type rule has to
// hold for the stored form as well as for the values in memory.
TEST(PrefsValues, ReadsFollowTheTypeRuleInMemoryAndAfterReopen) {
    for (const ReadCase& c : kReadCases) {
        for (bool reopen : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reopen ? ", reopened" : ", in memory"));
            TempDir dir;
            Log log;
            // Held by pointer so that the store can be closed and opened again in the middle of a
            // pass.
            auto prefs = std::make_unique<Prefs>(dir.path(), log);
            c.write(*prefs);
            if (reopen) {
                ASSERT_TRUE(prefs->commit());
                // Closes the first store before the second is built. The assignment below on its
                // own would build the new object while the old one still had the file open.
                prefs.reset();
                prefs = std::make_unique<Prefs>(dir.path(), log);
            }
            EXPECT_EQ(prefs->getInt("k"), c.getInt);
            EXPECT_EQ(prefs->getInt("k", 1), c.getIntDefault1);
            EXPECT_EQ(prefs->getFloat("k"), c.getFloat);
            EXPECT_EQ(prefs->getFloat("k", 1.5f), c.getFloatDefault15);
            EXPECT_EQ(prefs->getString("k"), c.getString);
            EXPECT_EQ(prefs->getString("k", "d"), c.getStringDefaultD);
        }
    }
}

TEST(PrefsValues, KeysAreCaseSensitive) {
    TempDir dir;
    Log log;
    {
        Prefs prefs(dir.path(), log);
        prefs.setInt("Rateus", 1);
        EXPECT_EQ(prefs.getInt("RateUs"), 0);
        EXPECT_FALSE(prefs.has("RateUs"));
        EXPECT_FALSE(prefs.has("rateus"));
        prefs.setInt("RateUs", 2);
    }  // the destructor commits
    // Reads from the file, so the key column must keep case apart too. The size of 2 shows that
    // the second spelling did not overwrite the first.
    Prefs prefs(dir.path(), log);
    EXPECT_EQ(prefs.getInt("Rateus"), 1);
    EXPECT_EQ(prefs.getInt("RateUs"), 2);
    EXPECT_EQ(prefs.size(), 2u);
}

// Floats are compared by their bits because == cannot do it here: a NaN is unequal to itself, and
// -0.0 equals 0.0 although their sign bits differ.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(PrefsValues, FloatsReadBackBitForBitAfterReopen) {
    // Values that a detour through text, rounding or a widening to double could change: signed
    // zeros, the smallest denormal, the extremes, infinities and NaNs with payload bits.
    const float floats[] = {
        0.1f, 1.0f / 3.0f, -0.0f, 0.0f, 16777217.0f, 899.99994f,
        std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
        std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::bit_cast<float>(0x7fc01234u),  // quiet NaN with a payload
        std::bit_cast<float>(0xffa00001u),  // negative signalling NaN
    };
    TempDir dir;
    Log log;
    {
        Prefs prefs(dir.path(), log);
        for (std::size_t i = 0; i < std::size(floats); ++i)
            prefs.setFloat("f" + std::to_string(i), floats[i]);
        ASSERT_TRUE(prefs.commit());
    }
    Prefs prefs(dir.path(), log);
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        SCOPED_TRACE("float " + std::to_string(i));
        // find() gives the stored variant itself, so a missing key or a wrong type fails here
        // instead of being hidden behind a default value.
        const Prefs::Value* v = prefs.find("f" + std::to_string(i));
        ASSERT_NE(v, nullptr);
        ASSERT_TRUE(std::holds_alternative<float>(*v));
        EXPECT_EQ(bits(std::get<float>(*v)), bits(floats[i]));
    }
}

TEST(PrefsValues, ReopenKeepsIntsStringsAndOddKeys) {
    struct Stored {
        std::string key;
        Prefs::Value value;
    };
    const std::string longText(100000, 'x');
    // Keys and texts that break careless storage: the extremes of a 32-bit int, an empty key,
    // quotes and SQL, text beyond ASCII, and a long value. The strings with a nul inside are built
    // with explicit lengths, 7 and 9, since a plain literal would end at the nul.
    const Stored stored[] = {
        {"TotalEarning", std::int32_t{150}},
        {"min", std::numeric_limits<std::int32_t>::min()},
        {"max", std::numeric_limits<std::int32_t>::max()},
        {"1", std::string("1 0")},
        {"", std::string("empty key")},
        {"quote'\"; DROP TABLE prefs; --", std::string("'); DELETE FROM prefs; --")},
        {"ключ ✓", std::string("значение ✓")},
        {std::string("nul\0key", 7), std::string("nul\0value", 9)},
        {"long", longText},
    };
    TempDir dir;
    // None of these three directories exists yet, so the store has to make the whole chain before
    // it can create its file.
    const fs::path nested = dir.path() / "not" / "yet" / "there";
    Log log;
    {
        Prefs prefs(nested, log);
        EXPECT_EQ(prefs.file(), nested / "prefs.sqlite");
        for (const Stored& s : stored) {
            if (auto* i = std::get_if<std::int32_t>(&s.value))
                prefs.setInt(s.key, *i);
            else
                prefs.setString(s.key, std::get<std::string>(s.value));
        }
    }
    ASSERT_TRUE(fs::exists(nested / "prefs.sqlite"));
    // Bytes 18 and 19 of a SQLite file hold its write and read format versions, and 2 in both
    // means write-ahead logging. The mode is kept in the file, so it can be checked after the
    // store has closed.
    EXPECT_EQ(readFile(nested / "prefs.sqlite").substr(18, 2), std::string("\2\2", 2)) << "the file is in WAL mode";
    Prefs prefs(nested, log);
    // An equal count rules out keys that were merged, cut short at a nul or added, which the
    // lookups below would not all notice.
    EXPECT_EQ(prefs.size(), std::size(stored));
    for (const Stored& s : stored) {
        SCOPED_TRACE(s.key);
        const Prefs::Value* v = prefs.find(s.key);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(*v, s.value);
    }
    EXPECT_FALSE(log.contains("prefs:")) << "a healthy store opens without complaint";
}

TEST(PrefsValues, DirtyTracksWritesThatChangeSomething) {
    TempDir dir;
    Log log;
    Prefs prefs(dir.path(), log);
    EXPECT_FALSE(prefs.dirty());
    prefs.setInt("Level", 3);
    prefs.setFloat("RemaningTime", 10.0f);
    EXPECT_TRUE(prefs.dirty());
    EXPECT_TRUE(prefs.commit());
    EXPECT_FALSE(prefs.dirty());
    prefs.setInt("Level", 3);  // same value
    prefs.setFloat("RemaningTime", 10.0f);
    EXPECT_FALSE(prefs.dirty());
    // The stored variant changes from int to float although both hold 3, so the comparison must
    // take in the type as well as the number.
    prefs.setFloat("Level", 3.0f);  // same number, another type: a change
    EXPECT_TRUE(prefs.dirty());
}

TEST(PrefsValues, EmptyDirectoryKeepsEverythingInMemory) {
    Log log;
    // An empty path means no file at all. commit() still returns true and clears the dirty state,
    // so a caller needs no special case for a run without a save directory.
    Prefs prefs({}, log);
    prefs.setString("GameOver", "Crash");
    EXPECT_TRUE(prefs.commit());
    EXPECT_FALSE(prefs.dirty());
    EXPECT_EQ(prefs.getString("GameOver"), "Crash");
    EXPECT_TRUE(prefs.file().empty());
}

// ---- crash safety ----

// Runs `play` in a child process on a store in `dir`; `play` calls `ready` once it has reached the
// point where it may be killed. Once ready, and `grace` later, the child is killed with SIGKILL.
// Returns false (with a test failure) when the child did not get there.
bool killPlayerWhenReady(const fs::path& dir, const std::function<void(Prefs&, const std::function<void()>& ready)>& play,
                         useconds_t grace = 0) {
    // The pipe carries one byte from the child to the parent, which tells the parent that the
    // child has reached the point to be killed. Without it the parent would have to guess how long
    // the child needs.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        Log log;
        // Opened after the fork, inside the child, because a SQLite connection must not be carried
        // across a fork.
        Prefs prefs(dir, log);
        play(prefs, [&] {
            // _exit skips destructors. An ordinary return would run the one of Prefs, which
            // commits, and the writes meant to be lost would be saved.
            if (write(pipeFds[1], "r", 1) != 1)
                _exit(3);
        });
        _exit(2);  // play returned: it was never meant to
    }
    // The parent has to drop its own copy of the write end. Otherwise, if the child died before
    // writing, the read below would never see the end of the pipe and would block for good.
    close(pipeFds[1]);
    char byte = 0;
    // One byte means ready; 0 means the child ended without writing. With a failed fork the first
    // test is false and the read is skipped.
    const bool ready = child > 0 && read(pipeFds[0], &byte, 1) == 1;
    close(pipeFds[0]);
    // Must come before the kill: a failed fork gives -1, and kill(-1, SIGKILL) would go to every
    // process this one may signal.
    if (child <= 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (ready && grace > 0)
        usleep(grace);
    kill(child, SIGKILL);
    int status = 0;
    // Reaps the child, so its files and locks are released before the caller opens the same store.
    waitpid(child, &status, 0);
    EXPECT_TRUE(ready) << "the child failed before it was killed, status " << status;
    // Tells death by this signal from an exit of the child's own, such as code 4 from a failed
    // commit in a test's play function.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    return ready;
}

TEST(PrefsCrash, CommittedFramesSurviveKill9BetweenFrames) {
    TempDir dir;
    ASSERT_TRUE(killPlayerWhenReady(dir.path(), [](Prefs& prefs, const std::function<void()>& ready) {
        for (int frame = 1; frame <= 50; ++frame) {
            prefs.setInt("Frame", frame);
            // Falls by one each frame, so the last committed frame, 50, leaves 100 - 50 = 50, the
            // value checked after the kill.
            prefs.setFloat("RemaningTime", 100.0f - static_cast<float>(frame));
            prefs.setString("GameOver", "LevelComplete");
            if (!prefs.commit())
                _exit(4);
        }
        // Frame 51 is set but not committed, so it exists in the child's memory alone. After the
        // kill "Frame" must read 50 and "NotCommitted" must be absent.
        prefs.setInt("Frame", 51);
        prefs.setInt("NotCommitted", 1);
        ready();
        // Keeps the child alive until it is killed. pause() returns when a handled signal arrives,
        // hence the loop.
        for (;;)
            pause();
    }));

    Log log;
    Prefs prefs(dir.path(), log);
    EXPECT_EQ(prefs.getInt("Frame"), 50);
    EXPECT_EQ(prefs.getFloat("RemaningTime"), 50.0f);
    EXPECT_EQ(prefs.getString("GameOver"), "LevelComplete");
    EXPECT_FALSE(prefs.has("NotCommitted"));
    EXPECT_FALSE(log.contains("damaged"));
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.sqlite.corrupt-1"));
}

// Killed at any moment, even inside a commit, the store holds one whole frame: a frame's writes
// land together or not at all.
TEST(PrefsCrash, KillDuringCommitsLeavesOneWholeFrame) {
    // The grace grows by 15 ms a run, giving 20, 35 and 50 ms after the first commit, so the kills
    // land at different points of the commit loop.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        TempDir dir;
        ASSERT_TRUE(killPlayerWhenReady(
            dir.path(),
            [](Prefs& prefs, const std::function<void()>& ready) {
                // Writes the same number under three keys in each frame and never stops. If a
                // commit could land in part, the keys would disagree after the kill, for example
                // "Earning" at 812 beside "Time" at 811.
                for (std::int32_t frame = 1;; ++frame) {
                    prefs.setInt("Earning", frame);
                    prefs.setInt("Time", frame);
                    prefs.setString("GameOver", std::to_string(frame));
                    prefs.commit();
                    // Signalled after the first commit, so at least one whole frame is in the
                    // store and the check for 1 or more below holds however early the kill comes.
                    if (frame == 1)
                        ready();
                }
            },
            20000 + 15000 * static_cast<useconds_t>(run)));
        Log log;
        Prefs prefs(dir.path(), log);
        const std::int32_t frame = prefs.getInt("Earning");
        EXPECT_GE(frame, 1);
        EXPECT_EQ(prefs.getInt("Time"), frame);
        EXPECT_EQ(prefs.getString("GameOver"), std::to_string(frame));
        EXPECT_FALSE(log.contains("damaged"));
    }
}

// ---- damaged store files ----

// A real store large enough to span many pages, then cut to half its size.
void writeTruncatedStore(const fs::path& dir) {
    {
        Log log;
        Prefs prefs(dir, log);
        // 2000 values of 200 bytes are 400,000 bytes of text before keys and page overhead, far
        // more than one page.
        for (int i = 0; i < 2000; ++i)
            prefs.setString("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
    }  // closing the last connection folds the WAL into the file
    const fs::path file = dir / "prefs.sqlite";
    // All the data has to be in the main file. With a write-ahead log left beside it, pages lost
    // by the cut could still be found there and the store might not count as damaged.
    ASSERT_FALSE(fs::exists(dir / "prefs.sqlite-wal"));
    fs::resize_file(file, fs::file_size(file) / 2);
}

// A real store with garbage written over a page in its middle, its size unchanged: only a check of
// the b-tree finds it.
void writeStoreWithTrashedPage(const fs::path& dir) {
    {
        Log log;
        Prefs prefs(dir, log);
        for (int i = 0; i < 2000; ++i)
            prefs.setString("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
    }
    const fs::path file = dir / "prefs.sqlite";
    std::string bytes = readFile(file);
    // Keeps the loop below inside the string: at the smallest size allowed the overwrite starts
    // past 20,000 and ends about 4,096 bytes later, well short of the end. It also leaves the
    // header at the start of the file untouched.
    ASSERT_GT(bytes.size(), 40000u);
    // The pattern gives 3, 10, 17 and so on, cut to the low eight bits, so the garbage is the same
    // on each run.
    for (std::size_t i = 0; i < 4096; ++i)
        bytes[bytes.size() / 2 + i] = static_cast<char>(i * 7 + 3);
    writeFile(file, bytes);
}

// One way to leave an unusable prefs.sqlite in an otherwise fresh directory. `make` runs before
// any Prefs is opened there by the test.
struct DamageCase {
    const char* what;
    std::function<void(const fs::path& dir)> make;
};

// From plain garbage to files that SQLite itself accepts. The last two are sound databases, one
// with a prefs table of other columns and one without such a table, so a check of the file's
// integrity is not enough and the shape of the table has to be looked at too.
const DamageCase kDamageCases[] = {
    {"garbage bytes", [](const fs::path& dir) { writeFile(dir / "prefs.sqlite", std::string(5000, '\x5a') + "not a database"); }},
    {"garbage with a SQLite header",
     [](const fs::path& dir) { writeFile(dir / "prefs.sqlite", std::string("SQLite format 3\0", 16) + std::string(4000, '\x7f')); }},
    {"truncated real store", writeTruncatedStore},
    {"real store with a trashed page", writeStoreWithTrashedPage},
    {"a database of another shape",
     [](const fs::path& dir) {
         sqlite3* db = nullptr;
         sqlite3_open((dir / "prefs.sqlite").c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, data BLOB)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
     }},
    {"another program's database",
     [](const fs::path& dir) {
         sqlite3* db = nullptr;
         sqlite3_open((dir / "prefs.sqlite").c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE photos(id INTEGER PRIMARY KEY, path TEXT); INSERT INTO photos(path) VALUES('a.jpg')",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
     }},
};

TEST(PrefsDamage, DamagedFileIsMovedAsideAndAFreshStoreWorks) {
    for (const DamageCase& c : kDamageCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        c.make(dir.path());
        const fs::path file = dir.path() / "prefs.sqlite";
        const fs::path aside = dir.path() / "prefs.sqlite.corrupt-1";
        const bool wasFile = fs::is_regular_file(file);
        // Read before Prefs is built, since opening moves the file away and puts a new one under
        // its name.
        const std::string damagedBytes = wasFile ? readFile(file) : "";
        Log log;
        {
            Prefs prefs(dir.path(), log);
            ASSERT_EQ(linesContaining(log, "moved it aside"), 1u);
            EXPECT_TRUE(log.contains(file.string())) << "the log line names the file";
            EXPECT_TRUE(log.contains(aside.string()));
            ASSERT_TRUE(fs::exists(aside));
            if (wasFile) {
                EXPECT_TRUE(readFile(aside) == damagedBytes) << "the damaged file is kept as it was";
            }
            EXPECT_EQ(prefs.size(), 0u);
            prefs.setInt("UnlockedLevel", 4);
            EXPECT_TRUE(prefs.commit());
        }
        // A new log, so that the "damaged" line of the first opening cannot be mistaken for one
        // from this opening.
        Log again;
        Prefs prefs(dir.path(), again);
        EXPECT_EQ(prefs.getInt("UnlockedLevel"), 4);
        EXPECT_FALSE(again.contains("damaged"));
    }
}

TEST(PrefsDamage, EachDamagedFileGetsItsOwnNumberWithItsWal) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    // The second pass writes new garbage over what the first left under the store's name, while
    // prefs.sqlite.corrupt-1 is still there. The second file must therefore take number 2 and
    // leave the first as it was.
    for (int n = 1; n <= 2; ++n) {
        writeFile(file, "garbage " + std::to_string(n));
        writeFile(dir.path() / "prefs.sqlite-wal", "wal " + std::to_string(n));
        Log log;
        Prefs prefs(dir.path(), log);
        const fs::path aside = dir.path() / ("prefs.sqlite.corrupt-" + std::to_string(n));
        EXPECT_EQ(readFile(aside), "garbage " + std::to_string(n));
        // The suffix goes after the number, as in prefs.sqlite.corrupt-1-wal, so a set-aside
        // database and its log keep the matching names SQLite looks for.
        EXPECT_EQ(readFile(aside.string() + "-wal"), "wal " + std::to_string(n));
    }
}

// Rows another version or a hand edit may have left: skipped with a warning, the rest still loads.
TEST(PrefsDamage, StoredRowsOfUnknownShapeReadAsAbsent) {
    // A row is key, type, value, with type 1 for an int, 2 for the bits of a float and 3 for a
    // string. 4294967296 is 2 to the power 32, one more than 32 bits can hold, so cutting it down
    // would give a false 0 instead of an absent key.
    const struct {
        const char* what;
        const char* row;
    } cases[] = {
        {"unknown type", "('Bad', 9, 1)"},
        {"int beyond 32 bits", "('Bad', 1, 4294967296)"},
        {"float bits beyond 32 bits", "('Bad', 2, -1)"},
        {"int stored as text", "('Bad', 1, '5')"},
        {"int stored as real", "('Bad', 1, 2.5)"},
        {"string that is null", "('Bad', 3, NULL)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        {
            Log log;
            Prefs prefs(dir.path(), log);
            // Makes a sound store with one valid row, so the test can show that a bad row does not
            // take its neighbours with it.
            prefs.setInt("Good", 1);
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir.path() / "prefs.sqlite").c_str(), &db), SQLITE_OK);
        // Goes around Prefs with a plain SQLite connection, since the typed setters could not
        // produce such rows.
        ASSERT_EQ(sqlite3_exec(db, (std::string("INSERT INTO prefs VALUES ") + c.row).c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);

        Log log;
        {
            Prefs prefs(dir.path(), log);
            EXPECT_EQ(prefs.getInt("Good"), 1);
            EXPECT_FALSE(prefs.has("Bad"));
            EXPECT_EQ(prefs.getInt("Bad", 7), 7);
            EXPECT_EQ(prefs.getString("Bad"), "");
            EXPECT_EQ(linesContaining(log, "\"Bad\""), 1u) << "one warning naming the key";
            prefs.setInt("Bad", 3);  // a write replaces the row
        }
        Log again;
        Prefs prefs(dir.path(), again);
        EXPECT_EQ(prefs.getInt("Bad"), 3);
        // No warning is left on the second opening, which shows that the bad row was replaced in
        // the file and not just hidden in memory.
        EXPECT_TRUE(again.lines().empty());
    }
}

// ---- stores that cannot be opened ----

std::size_t corruptFiles(const fs::path& dir) {
    std::size_t n = 0;
    // Matches any name with the marker in it, so a log moved aside along with its database is
    // counted as well. The tests that expect 0 thereby rule out both.
    for (const auto& entry : fs::directory_iterator(dir))
        n += entry.path().filename().string().find(".corrupt-") != std::string::npos;
    return n;
}

// Something that keeps a healthy store from opening until the function it returns is called.
using Undo = std::function<void()>;

// The store cannot be read: for root, who may read anything, the process takes another user's
// identity while it lasts; anyone else has the file's permissions taken away.
Undo denyPermission(const fs::path& dir) {
    const fs::path file = dir / "prefs.sqlite";
    if (geteuid() == 0) {
        // Changes the effective user alone. The real user stays root, which is what lets the undo
        // below switch back.
        EXPECT_EQ(seteuid(65534), 0);
        return [] { EXPECT_EQ(seteuid(0), 0); };
    }
    fs::permissions(file, fs::perms::none);
    return [file] { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write); };
}

// Every file descriptor the process may have is in use.
Undo useUpFileDescriptors(const fs::path&) {
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    // A new descriptor gets the lowest free number, so opening and closing one file finds that
    // number. If it is 5, a limit of 5 allows 0 to 4, which are taken, and the next open fails.
    // Descriptors already open go on working.
    const int lowestFree = open("/dev/null", O_RDONLY);
    close(lowestFree);
    rlimit limit = saved;
    limit.rlim_cur = static_cast<rlim_t>(lowestFree);
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    // Captures the old limits by value, because the local variable is gone by the time the undo
    // runs.
    return [saved] { setrlimit(RLIMIT_NOFILE, &saved); };
}

// A directory where SQLite must open the store's write-ahead log.
Undo makeWalADirectory(const fs::path& dir) {
    const fs::path wal = dir / "prefs.sqlite-wal";
    fs::create_directory(wal);
    return [wal] { fs::remove(wal); };
}

// A directory where the store file was (a restore from a backup half done).
Undo putADirectoryInPlaceOfTheFile(const fs::path& dir) {
    const fs::path file = dir / "prefs.sqlite", away = dir / "elsewhere";
    fs::rename(file, away);
    fs::create_directory(file);
    return [file, away] {
        // The directory has to go first: a file cannot be renamed over a directory.
        fs::remove(file);
        fs::rename(away, file);
    };
}

struct OpenBlockerCase {
    const char* what;
    // Called while no Prefs has the store open. The returned function must be called before the
    // test itself reads the file, since most of these blocks would stop the test as well.
    Undo (*block)(const fs::path& dir);
};

const OpenBlockerCase kOpenBlockerCases[] = {
    {"permission denied", denyPermission},
    {"too many open files", useUpFileDescriptors},
    {"-wal a directory", makeWalADirectory},
    {"a directory in place of the file", putADirectoryInPlaceOfTheFile},
};

// A healthy store that cannot be opened is the player's progress all the same: it stays where it is,
// the game plays on from memory, and the open is retried now and then (not every frame) until it works.
TEST(PrefsCannotOpen, HealthyStoreIsKeptAndOpensOnceTheCauseIsGone) {
    for (const OpenBlockerCase& c : kOpenBlockerCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        {
            Log log;
            Prefs prefs(dir.path(), log);
            prefs.setInt("UnlockedLevel", 4);
            prefs.setInt("TotalEarning", 500);
        }
        // Taken after the store has closed and before the block, as the reference for showing that
        // failed openings leave the file's bytes alone.
        const std::string savedBytes = readFile(dir.path() / "prefs.sqlite");
        Log log;
        {
            // The block is in place before Prefs is built, so the opening in the constructor is
            // already the first to fail.
            Undo unblock = c.block(dir.path());
            Prefs prefs(dir.path(), log);
            EXPECT_EQ(prefs.getInt("TotalEarning"), 0) << "nothing could be read";
            prefs.setInt("UnlockedLevel", 1);  // what a first run writes, seeing no saved count
            prefs.setInt("Level", 2);          // a key the file does not hold
            // Stands for 600 frames. Each commit returns false because writes are waiting, whether
            // or not that frame tried to open the file. The two bounds on openAttempts() below
            // tell a growing gap from both giving up and trying on each frame.
            for (int frame = 0; frame < 600; ++frame)
                EXPECT_FALSE(prefs.commit());
            EXPECT_GE(prefs.openAttempts(), 5u) << "retried";
            EXPECT_LE(prefs.openAttempts(), 20u) << "with a growing gap, not every frame";
            unblock();

            EXPECT_EQ(corruptFiles(dir.path()), 0u) << "nothing is moved aside";
            EXPECT_EQ(readFile(dir.path() / "prefs.sqlite"), savedBytes) << "nor changed";
            EXPECT_EQ(linesContaining(log, "cannot open the save store: "), 1u) << "logged once";
            EXPECT_EQ(linesContaining(log, "; progress is kept in memory and retried"), 1u);
            EXPECT_TRUE(log.contains(dir.path().string())) << "the line names the store";
            // A retry falls due after a number of frames, not at once, so the test has to go on
            // committing. It stops early when the waiting writes have landed.
            for (int frame = 0; frame < 64 && prefs.dirty(); ++frame)
                prefs.commit();
            EXPECT_FALSE(prefs.dirty()) << "saving resumes within 64 frames of the cause going away";
            EXPECT_EQ(linesContaining(log, "works again"), 1u);
            // When a late opening succeeds, the file's values are merged with those in memory and
            // the file wins for keys it holds: 4 in the file beats the 1 written meanwhile.
            // "Level" is not in the file, so its 2 is kept and saved.
            EXPECT_EQ(prefs.getInt("UnlockedLevel"), 4) << "the saved progress wins over a count written from defaults";
            EXPECT_EQ(prefs.getInt("TotalEarning"), 500);
        }
        EXPECT_FALSE(log.contains("damaged"));
        Log again;
        Prefs prefs(dir.path(), again);
        EXPECT_EQ(prefs.getInt("UnlockedLevel"), 4);
        EXPECT_EQ(prefs.getInt("TotalEarning"), 500);
        EXPECT_EQ(prefs.getInt("Level"), 2) << "the write made meanwhile is saved";
        EXPECT_TRUE(again.lines().empty());
    }
}

// Damage is only acted on when the game starts: a file found damaged by a retry is left for the next
// launch, which moves it aside once.
TEST(PrefsCannotOpen, DamageFoundOnARetryIsMovedAsideAtTheNextLaunchOnly) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    // A directory under the store's name makes the first opening fail without looking like damage,
    // so Prefs starts out in its retrying state.
    fs::create_directory(file);
    const std::string garbage(5000, '\x5a');
    Log log;
    {
        Prefs prefs(dir.path(), log);
        // Swaps the directory for a garbage file while Prefs is waiting, so the damage is first
        // met by a retry and not by the constructor.
        fs::remove(file);
        writeFile(file, garbage);
        prefs.setInt("TotalEarning", 5);
        // Enough frames for retries to come round despite their growing gap; the check of
        // openAttempts() confirms that at least one did.
        for (int frame = 0; frame < 300; ++frame)
            prefs.commit();
        EXPECT_GT(prefs.openAttempts(), 1u);
    }
    EXPECT_EQ(corruptFiles(dir.path()), 0u);
    EXPECT_EQ(readFile(file), garbage);

    // A second Prefs on the same directory stands for the next launch. Its constructor does act on
    // the damage, and its own log shows that the move happened here.
    Log next;
    Prefs prefs(dir.path(), next);
    EXPECT_EQ(linesContaining(next, "moved it aside"), 1u);
    EXPECT_EQ(readFile(dir.path() / "prefs.sqlite.corrupt-1"), garbage);
    EXPECT_EQ(corruptFiles(dir.path()), 1u);
    prefs.setInt("TotalEarning", 7);
    EXPECT_TRUE(prefs.commit());
}

// ---- a second game on the same save ----

TEST(PrefsReadOnly, ReadsWhatIsSavedAndNeverWrites) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.sqlite";
    Log log;
    auto owner = std::make_unique<Prefs>(dir.path(), log);
    owner->setInt("TotalEarning", 500);
    ASSERT_TRUE(owner->commit());
    // While the owner is open its commit may sit in the log and not yet in the main file, so both
    // are compared together. Looking at the main file alone could miss a write by the reader.
    const std::string before = readFile(file) + readFile(file.string() + "-wal");
    {
        Log readerLog;
        Prefs reader(dir.path(), readerLog, Prefs::Access::ReadOnly);
        EXPECT_EQ(reader.getInt("TotalEarning"), 500);
        reader.setInt("TotalEarning", 1);
        reader.setString("GameOver", "Crash");
        // Succeeds and clears the dirty state although nothing goes to disk, so a frame loop can
        // treat a read-only store like any other.
        EXPECT_TRUE(reader.commit());
        EXPECT_FALSE(reader.dirty());
        EXPECT_EQ(reader.getInt("TotalEarning"), 1) << "its own writes are seen for the run";
        EXPECT_TRUE(readerLog.lines().empty());
    }
    EXPECT_EQ(readFile(file) + readFile(file.string() + "-wal"), before) << "the store is untouched";
    // Shows that the reader left no lock behind that would stop the owner from writing.
    owner->setInt("Level", 3);
    EXPECT_TRUE(owner->commit());
    owner.reset();

    Prefs prefs(dir.path(), log);
    EXPECT_EQ(prefs.getInt("TotalEarning"), 500);
    EXPECT_EQ(prefs.getInt("Level"), 3);
    EXPECT_FALSE(prefs.has("GameOver"));

    // Also covers a directory that does not exist: a read-only store works from memory there and
    // must not create the path.
    TempDir empty;
    {
        Prefs reader(empty.path() / "nothing", log, Prefs::Access::ReadOnly);
        reader.setInt("TotalEarning", 1);
        EXPECT_TRUE(reader.commit());
    }
    EXPECT_FALSE(fs::exists(empty.path() / "nothing")) << "a read-only store makes no files";
}

// ---- private saves ----

fs::perms permsOf(const fs::path& p) { return fs::symlink_status(p).permissions(); }

TEST(PrefsPermissions, TheSaveIsPrivateWhateverTheUmask) {
    // With this mask new directories would come out as 0755 and files as 0644, so the private
    // modes checked below have to be set by the store itself. The mask belongs to the whole
    // process and is put back at the end.
    const mode_t oldMask = umask(022);
    TempDir dir;
    const fs::path parent = dir.path() / "share";
    const fs::path data = parent / "stuntdrive";
    const fs::path file = data / "prefs.sqlite";
    const fs::perms ownerOnly = fs::perms::owner_all;
    const fs::perms ownerReadWrite = fs::perms::owner_read | fs::perms::owner_write;
    {
        Log log;
        Prefs prefs(data, log);
        prefs.setInt("TotalEarning", 5);
        ASSERT_TRUE(prefs.commit());
        EXPECT_EQ(permsOf(parent), ownerOnly);
        EXPECT_EQ(permsOf(data), ownerOnly);
        // Checked while the store is open, because the two side files normally disappear when the
        // last connection closes.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            SCOPED_TRACE(std::string("prefs.sqlite") + suffix);
            ASSERT_TRUE(fs::exists(file.string() + suffix));
            EXPECT_EQ(permsOf(file.string() + suffix), ownerReadWrite);
        }
        EXPECT_TRUE(log.lines().empty());
    }

    // Made wider by hand, or by an older version of the game: tightened when the store opens.
    fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    // Widens the file to 0644, the exact mode that the log line must name beside the 0600 it was
    // changed to.
    fs::permissions(file, ownerReadWrite | fs::perms::group_read | fs::perms::others_read);
    Log log;
    Prefs prefs(data, log);
    EXPECT_EQ(permsOf(data), ownerOnly);
    EXPECT_EQ(permsOf(file), ownerReadWrite);
    EXPECT_EQ(linesContaining(log, "readable by other users"), 1u) << "one line says so";
    EXPECT_TRUE(log.contains(file.string() + " 0644 -> 0600"));
    EXPECT_EQ(prefs.getInt("TotalEarning"), 5);
    umask(oldMask);
}

// ---- failing commits ----

// Something that makes commits fail for as long as it exists, even for root.
class CommitBlocker {
public:
    // Blockers are held and destroyed through this base, and the derived destructor is what lifts
    // the block, so it has to be virtual. Without that the lock or the size limit would outlast
    // the object.
    virtual ~CommitBlocker() = default;
};

// Another connection holds the write lock (SQLITE_BUSY once the short busy timeout runs out).
class WriteLockHeld : public CommitBlocker {
public:
    explicit WriteLockHeld(const fs::path& file) {
        sqlite3_open(file.c_str(), &db_);
        // BEGIN IMMEDIATE takes the write lock at once, without a write of its own. With a
        // write-ahead log others can still read, so this blocks commits but not the opening of a
        // store.
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~WriteLockHeld() override {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

// The disk is full: the file size limit stops the WAL from growing (RLIMIT_FSIZE binds root too).
class DiskFull : public CommitBlocker {
public:
    explicit DiskFull(const fs::path& file) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write fails with an error instead, and that error is what the store
        // has to handle.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Sets the limit to the log's present size, so the next commit, which appends to it,
        // fails. The log must already exist, so a store has to be open and have committed before
        // this object is made.
        limit.rlim_cur = static_cast<rlim_t>(fs::file_size(file.string() + "-wal"));
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~DiskFull() override {
        // Only the soft limit was lowered, so it may be raised again without special rights.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

struct BlockerCase {
    const char* what;
    std::function<std::unique_ptr<CommitBlocker>(const fs::path& file)> make;
};

// One cause comes from a lock and the other from the file system, so the retry is tried on two
// different kinds of SQLite error.
const BlockerCase kBlockerCases[] = {
    {"write lock held by another connection", [](const fs::path& f) { return std::make_unique<WriteLockHeld>(f); }},
    {"disk full", [](const fs::path& f) { return std::make_unique<DiskFull>(f); }},
};

TEST(PrefsCommitFailure, LoggedOnceKeptInMemoryAndRetried) {
    for (const BlockerCase& c : kBlockerCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Log log;
        {
            Prefs prefs(dir.path(), log);
            prefs.setInt("TotalEarning", 100);
            // Leaves 100 in the store and creates the write-ahead log whose size DiskFull reads.
            ASSERT_TRUE(prefs.commit());

            auto blocker = c.make(prefs.file());
            prefs.setInt("TotalEarning", 250);
            prefs.setString("GameOver", "LevelComplete");
            for (int frame = 0; frame < 5; ++frame)
                EXPECT_FALSE(prefs.commit());
            EXPECT_EQ(linesContaining(log, "cannot save"), 1u) << "logged once, not every frame";
            EXPECT_TRUE(prefs.dirty());
            EXPECT_EQ(prefs.getInt("TotalEarning"), 250);
            EXPECT_EQ(prefs.getString("GameOver"), "LevelComplete");
            prefs.setInt("Level", 2);  // later writes join the retry
            EXPECT_FALSE(prefs.commit());
            // Lifts the block by destroying it. The store then saves on the very next commit:
            // unlike a failed opening, a failed commit is tried again on each call.
            blocker.reset();

            EXPECT_TRUE(prefs.commit());
            EXPECT_FALSE(prefs.dirty());
            EXPECT_EQ(linesContaining(log, "works again"), 1u);
            EXPECT_EQ(linesContaining(log, "cannot save"), 1u);
        }
        Log again;
        Prefs prefs(dir.path(), again);
        // All three keys written during the failure arrive, the one added after the first failed
        // commits included, so a failed commit drops nothing from what is waiting.
        EXPECT_EQ(prefs.getInt("TotalEarning"), 250);
        EXPECT_EQ(prefs.getString("GameOver"), "LevelComplete");
        EXPECT_EQ(prefs.getInt("Level"), 2);
        EXPECT_FALSE(again.contains("damaged"));
    }
}

// Another copy of the game writing at the same moment must not keep this one from opening the store.
TEST(PrefsCommitFailure, StoreBeingWrittenByAnotherConnectionStillOpens) {
    TempDir dir;
    {
        Log log;
        Prefs prefs(dir.path(), log);
        prefs.setInt("TotalEarning", 500);
    }
    Log log;
    // Optional, so that the lock can be released in the middle of the test while the store stays
    // open.
    std::optional<WriteLockHeld> lock(dir.path() / "prefs.sqlite");
    Prefs prefs(dir.path(), log);
    EXPECT_EQ(prefs.getInt("TotalEarning"), 500);
    // Opening and reading need no write lock in this mode, so there is nothing to log. The first
    // trouble comes with the commit below.
    EXPECT_TRUE(log.lines().empty());
    prefs.setInt("TotalEarning", 650);
    EXPECT_FALSE(prefs.commit());
    lock.reset();
    EXPECT_TRUE(prefs.commit());
}

TEST(PrefsCommitFailure, ChangesThatCannotBeSavedAtCloseAreLogged) {
    TempDir dir;
    Log log;
    {
        auto prefs = std::make_unique<Prefs>(dir.path(), log);
        prefs->setInt("TotalEarning", 100);
        ASSERT_TRUE(prefs->commit());
        WriteLockHeld lock(prefs->file());
        prefs->setInt("TotalEarning", 250);
        prefs->setInt("Score", 150);
        // The destructor tries a last commit, which the lock makes fail, and has no later frame to
        // retry in, so the log line is the one trace of the lost writes.
        prefs.reset();  // closes while the lock is still held
    }
    EXPECT_EQ(linesContaining(log, "changes lost"), 1u);
    // Two keys were waiting, "TotalEarning" and "Score". The 100 committed earlier is not part of
    // the count.
    EXPECT_TRUE(log.contains(": 2")) << "the line says how many";
    Prefs prefs(dir.path(), log);
    EXPECT_EQ(prefs.getInt("TotalEarning"), 100) << "what was committed before is intact";
}

// A store that another process holds exclusively at start-up is busy, not damaged: it is left where it
// is, the game runs from memory, and each frame tries again; once the lock is gone the saved values
// are read and the writes land.
TEST(PrefsCommitFailure, StoreLockedAtStartIsNotMovedAsideAndOpensLater) {
    TempDir dir;
    {
        Log log;
        Prefs prefs(dir.path(), log);
        prefs.setInt("UnlockedLevel", 3);
        prefs.setInt("TotalEarning", 500);
    }
    const fs::path file = dir.path() / "prefs.sqlite";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // In exclusive locking mode the connection keeps its lock after the COMMIT until it is closed,
    // and it shuts out readers too. That is stronger than WriteLockHeld, under which a store still
    // opens.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                  "INSERT INTO prefs VALUES('Other', 1, 1); COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    Log log;
    {
        Prefs prefs(dir.path(), log);
        EXPECT_FALSE(fs::exists(dir.path() / "prefs.sqlite.corrupt-1"));
        EXPECT_FALSE(log.contains("damaged"));
        EXPECT_EQ(linesContaining(log, "cannot open the save store"), 1u);
        EXPECT_EQ(prefs.getInt("UnlockedLevel"), 0) << "nothing could be read yet";
        // The result tells whether writes are still waiting, not whether the file is open. With no
        // writes made, a store that cannot be reached still reports success.
        EXPECT_TRUE(prefs.commit()) << "nothing is pending";
        prefs.setInt("Level", 2);
        prefs.setInt("UnlockedLevel", 1);  // what a first run writes, as the game sees no saved count
        EXPECT_FALSE(prefs.commit());
        EXPECT_EQ(linesContaining(log, "cannot open the save store"), 1u);

        sqlite3_close(other);
        // A single call opens the store, reads the saved values, merges them with the two waiting
        // writes and saves the result.
        EXPECT_TRUE(prefs.commit());
        EXPECT_EQ(linesContaining(log, "works again"), 1u);
        EXPECT_EQ(prefs.getInt("UnlockedLevel"), 3) << "the saved progress wins over a count written from defaults";
        EXPECT_EQ(prefs.getInt("TotalEarning"), 500);
        EXPECT_EQ(prefs.getInt("Level"), 2) << "and a key the file did not hold keeps the write made meanwhile";
        EXPECT_EQ(linesContaining(log, "opened late"), 1u);
    }
    Prefs prefs(dir.path(), log);
    EXPECT_EQ(prefs.getInt("Level"), 2);
    EXPECT_EQ(prefs.getInt("UnlockedLevel"), 3) << "and it stays saved";
    // The row came from the other connection, so the late opening read the file as it was then and
    // the merge kept rows this game had never set.
    EXPECT_EQ(prefs.getInt("Other"), 1);
}

TEST(PrefsCommitFailure, StoreOpensOnTheFirstFrameItCanEvenWithoutWrites) {
    TempDir dir;
    {
        Log log;
        Prefs prefs(dir.path(), log);
        prefs.setInt("TotalEarning", 500);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "prefs.sqlite").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    Log log;
    Prefs prefs(dir.path(), log);
    EXPECT_EQ(prefs.getInt("TotalEarning"), 0);
    sqlite3_close(other);
    // Nothing has been written here, yet commit() still tries to open the store. If it returned
    // early for want of changes, the game would go on showing 0 in place of the saved 500.
    EXPECT_TRUE(prefs.commit());
    EXPECT_EQ(prefs.getInt("TotalEarning"), 500) << "the coin balance is read before the game can overwrite it";
}

// ---- where the store lives ----

using sd::test::EnvVar;

TEST(PrefsLocation, DefaultDataDirFollowsTheEnvironment) {
    struct Case {
        const char* dataDir;
        const char* xdg;
        const char* home;
        fs::path expected;
    };
    // The application's own variable wins and is used as it is, without the name added. If it is
    // null or empty, XDG_DATA_HOME is taken with the name appended, but a relative path there is
    // passed over, and the directory under HOME comes last.
    const Case cases[] = {
        {"/tmp/sd-test", "/xdg", "/home/p", "/tmp/sd-test"},
        {nullptr, "/xdg", "/home/p", "/xdg/StuntDrive"},
        {"", "/xdg", "/home/p", "/xdg/StuntDrive"},
        {nullptr, nullptr, "/home/p", "/home/p/.local/share/StuntDrive"},
        {nullptr, "relative/xdg", "/home/p", "/home/p/.local/share/StuntDrive"},
    };
    for (const Case& c : cases) {
        EnvVar dataDir("STUNTDRIVE_DATA_DIR", c.dataDir);
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        EXPECT_EQ(defaultDataDir("StuntDrive", "STUNTDRIVE_DATA_DIR"), c.expected);
    }
    // The engine reads no variable of its own: an application that names none is not moved by one.
    EnvVar dataDir("STUNTDRIVE_DATA_DIR", "/tmp/sd-test");
    EnvVar xdg("XDG_DATA_HOME", "/xdg");
    // The variable is set, but the empty second argument names none, so the result is
    // /xdg/StuntDrive and not /tmp/sd-test.
    EXPECT_EQ(defaultDataDir("StuntDrive", ""), fs::path("/xdg/StuntDrive"));
}

}  // namespace
}  // namespace sd
