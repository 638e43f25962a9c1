// The kill-and-relaunch soak (not a CI test): the real game runs a script that writes the save store
// every frame (a frame number and two values that must always agree with it) and is killed with
// SIGKILL at a random moment, again and again. Before each relaunch the store is opened on its own:
// PRAGMA integrity_check must say "ok", the three values must belong to one frame, and that frame
// must be the last one the game reported as done, or the one in flight after it. The relaunched game
// must read the same frame and be let in (the dead game's lock is gone). Prints the counts.
//
//   soak_kill_relaunch [--game build/release/stuntdrive] [--kills 200] [--seed 1] [--max-ms 400]
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Stored {
    bool present = false;
    bool intact = false;  // integrity_check said "ok"
    long frame = 0;
    bool consistent = true;  // Coins and Name belong to the same frame
};

std::string columnText(sqlite3_stmt* s, int c) {
    const unsigned char* t = sqlite3_column_text(s, c);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// The store as it lies on disk after the kill, opened the way another program would.
Stored readStore(const fs::path& file) {
    Stored st;
    if (!fs::exists(file)) return st;
    st.present = true;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return st;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        st.intact = columnText(s, 0) == "ok";
    sqlite3_finalize(s);
    long coins = 0;
    std::string name;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs WHERE key IN ('Frame', 'Coins', 'Name')", -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            const std::string key = columnText(s, 0);
            if (key == "Frame") st.frame = sqlite3_column_int64(s, 1);
            if (key == "Coins") coins = sqlite3_column_int64(s, 1);
            if (key == "Name") name = columnText(s, 1);
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    st.consistent = st.frame == 0 || (coins == 3 * st.frame && name == "frame-" + std::to_string(st.frame));
    return st;
}

struct Run {
    long firstRead = -1;  // what the game read at start ("Frame=N"), -1 when it died first
    long lastDone = -1;   // the last frame it reported as done (committed), -1 for none
    long frames = 0;
    int status = 0;       // exit status, or 128 + signal
};

// One launch of the game, killed `killAfter` from its start.
Run launch(const std::string& game, const fs::path& data, long from, std::chrono::microseconds killAfter) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::exit(3);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        close(in[1]);
        close(out[0]);
        execl(game.c_str(), game.c_str(), "--headless", "--data-dir", data.c_str(), "--script", "-", nullptr);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    Run run;
    std::string pendingIn = "get Frame\n", output;
    long next = from + 1;
    const auto killAt = Clock::now() + killAfter;
    bool killed = false;
    for (;;) {
        // Keep a few hundred frames of script ahead of the game.
        while (pendingIn.size() < 16384) {
            const std::string n = std::to_string(next++);
            pendingIn += "set Frame int " + n + "\nset Coins int " + std::to_string(3 * (next - 1)) + "\nset Name string frame-" + n +
                         "\nframes 1\nget Frame\n";
        }
        const auto now = Clock::now();
        if (!killed && now >= killAt) {
            kill(pid, SIGKILL);
            killed = true;
        }
        const int waitMs = killed ? 100 : int(std::chrono::duration_cast<std::chrono::milliseconds>(killAt - now).count()) + 1;
        pollfd fds[2] = {{out[0], POLLIN, 0}, {killed ? -1 : in[1], POLLOUT, 0}};
        if (poll(fds, 2, waitMs) < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLOUT) {
            const ssize_t n = write(in[1], pendingIn.data(), pendingIn.size());
            if (n > 0) pendingIn.erase(0, std::size_t(n));
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buf[65536];
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;  // the game is gone and its output read to the end
            output.append(buf, std::size_t(n));
        }
    }
    close(in[1]);
    close(out[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    // Every whole line "Frame=N" was printed after frame N's commit.
    std::size_t at = 0;
    for (std::size_t nl; (nl = output.find('\n', at)) != std::string::npos; at = nl + 1) {
        const std::string line = output.substr(at, nl - at);
        if (line.rfind("Frame=", 0) == 0) {
            const long v = std::strtol(line.c_str() + 6, nullptr, 10);
            if (run.firstRead < 0) run.firstRead = v;
            else run.lastDone = v, ++run.frames;
        } else if (line == "Frame absent" && run.firstRead < 0) {
            run.firstRead = 0;
        }
    }
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    std::string game = "build/release/stuntdrive";
    int kills = 200;
    unsigned seed = 1;
    int maxMs = 400;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--game") game = argv[i + 1];
        else if (a == "--kills") kills = std::atoi(argv[i + 1]);
        else if (a == "--seed") seed = unsigned(std::atoi(argv[i + 1]));
        else if (a == "--max-ms") maxMs = std::atoi(argv[i + 1]);
    }
    if (!fs::exists(game)) {
        std::fprintf(stderr, "soak_kill_relaunch: no game at %s (make release)\n", game.c_str());
        return 2;
    }
    char pattern[] = "/tmp/sd-soak-kill-XXXXXX";
    const fs::path data = fs::path(mkdtemp(pattern)) / "data";
    std::mt19937 rng(seed);

    long committed = 0;  // the last frame a game reported done
    int integrityFailures = 0, tornFrames = 0, lostFrames = 0, beyondInFlight = 0, readMismatches = 0, refused = 0, notKilled = 0;
    long framesWritten = 0, inFlightSeen = 0;
    std::map<int, int> endings;  // exit statuses of the runs that ended before their kill
    const auto started = Clock::now();
    for (int k = 0; k < kills; ++k) {
        const Stored st = readStore(data / "prefs.sqlite");
        if (st.present && !st.intact) ++integrityFailures;
        if (!st.consistent) ++tornFrames;
        if (st.frame < committed) lostFrames += int(committed - st.frame);
        if (st.frame > committed + 1) ++beyondInFlight;
        if (st.frame == committed + 1) ++inFlightSeen;
        committed = std::max(committed, st.frame);

        const auto killAfter = std::chrono::microseconds(std::uniform_int_distribution<long>(0, maxMs * 1000L)(rng));
        const Run run = launch(game, data, st.frame, killAfter);
        if (run.status == 3) ++refused;
        if (run.status != 128 + SIGKILL) ++notKilled, ++endings[run.status];
        if (run.firstRead >= 0 && run.firstRead != st.frame) ++readMismatches;
        framesWritten += run.frames;
        if (run.lastDone > committed) committed = run.lastDone;
    }
    const Stored last = readStore(data / "prefs.sqlite");
    if (last.present && !last.intact) ++integrityFailures;
    if (last.frame < committed) lostFrames += int(committed - last.frame);
    std::size_t movedAside = 0;
    for (const auto& entry : fs::directory_iterator(data))
        movedAside += entry.path().filename().string().find(".corrupt-") != std::string::npos;
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    std::printf("kill-and-relaunch soak: %d kill -9s at random moments (0 to %d ms after launch), %.0f s\n", kills, maxMs, seconds);
    std::printf("  frames written and reported done: %ld (last frame %ld)\n", framesWritten, last.frame);
    std::printf("  relaunches whose store held the frame in flight too: %ld\n", inFlightSeen);
    std::printf("  integrity_check failures:          %d\n", integrityFailures);
    std::printf("  frames lost (reported done, then missing): %d\n", lostFrames);
    std::printf("  stores ahead by more than the frame in flight: %d\n", beyondInFlight);
    std::printf("  frames torn (values of two frames): %d\n", tornFrames);
    std::printf("  relaunches reading another frame than the store held: %d\n", readMismatches);
    std::printf("  relaunches refused as a second game: %d\n", refused);
    std::string statuses;
    for (const auto& [status, n] : endings) statuses += " " + std::to_string(n) + " with status " + std::to_string(status);
    std::printf("  runs that ended before their kill:  %d%s\n", notKilled, statuses.c_str());
    std::printf("  store files moved aside:            %zu\n", movedAside);
    std::error_code ec;
    fs::remove_all(data.parent_path(), ec);
    const bool ok = integrityFailures == 0 && lostFrames == 0 && beyondInFlight == 0 && tornFrames == 0 && readMismatches == 0 &&
                    refused == 0 && movedAside == 0;
    std::printf("%s\n", ok ? "no progress lost" : "PROGRESS LOST");
    return ok ? 0 : 1;
}
