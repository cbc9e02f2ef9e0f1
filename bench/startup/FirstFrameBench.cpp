// A windowed start against the same first frame written directly on SDL
// (sdl_first_frame): wall time from just before each program is started to
// the moment it says its first frame was shown, read as it is written (the
// game's log line, the bare program's output line), so the shared objects'
// loading, the exit and everything between count alike. Needs a display:
//   xvfb-run -s "-screen 0 1920x1080x24" build/bench/startup/bench_first_frame
//       --benchmark_repetitions=10   (one line)
// Each iteration starts both, in turns, so that a load that comes and goes
// on the machine falls on both; "gap" is the game's time less the bare
// program's in the same iteration. The sound device is SDL's dummy one
// unless SDL_AUDIODRIVER says otherwise, so SDL_mixer opens a device in
// both (a display server alone has no sound). MOONWAKE_GAME=path measures
// another build of the game against the same bare program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
const char* kShown = "first frame shown";

struct Run {
    double firstFrameMs = -1;  // -1: never said
    double exitMs = 0;
    int status = -1;
};

// The part of `file` from `offset` on.
std::string tail(const std::string& file, std::uintmax_t& offset) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::uintmax_t>(std::max<std::streamoff>(0, in.tellg()));
    if (size < offset) offset = 0;  // started again
    in.seekg(static_cast<std::streamoff>(offset));
    std::string s(size - offset, '\0');
    in.read(s.data(), static_cast<std::streamsize>(s.size()));
    offset = size;
    return s;
}

// Starts `args` and times it; the first frame is the line that says so on
// its output or, with `logDir`, in `logDir`/moonwake.log.
Run timeRun(const std::vector<std::string>& args, const std::string& logDir) {
    Run r;
    const std::string log = logDir.empty() ? "" : logDir + "/moonwake.log";
    int watch = -1;
    std::uintmax_t logAt = 0;
    if (!log.empty()) {
        std::error_code ec;
        logAt = std::filesystem::exists(log, ec) ? std::filesystem::file_size(log, ec) : 0;
        watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(watch, logDir.c_str(), IN_MODIFY | IN_CREATE);
    }
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const auto start = Clock::now();
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        if (watch >= 0) close(watch);
        return r;
    }
    std::string said;
    bool open = true;
    while (r.firstFrameMs < 0 && open) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {watch, POLLIN, 0}};
        if (poll(fds, watch >= 0 ? 2 : 1, 20000) <= 0) break;
        const auto now = Clock::now();
        if (fds[0].revents) {
            char buf[4096];
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) open = false;
            else said.append(buf, static_cast<std::size_t>(n));
        }
        if (watch >= 0 && fds[1].revents) {
            char ev[4096];
            while (read(watch, ev, sizeof ev) > 0) {
            }
            said += tail(log, logAt);
        }
        if (said.find(kShown) != std::string::npos)
            r.firstFrameMs = std::chrono::duration<double, std::milli>(now - start).count();
    }
    // What is left of the output, so the program never blocks on the pipe.
    char buf[4096];
    while (read(out[0], buf, sizeof buf) > 0) {
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (watch >= 0) close(watch);
    return r;
}

struct Programs {
    std::string dataDir;
    std::vector<std::string> game, bare, windowOnly;
    Programs() {
        char tmpl[] = "/tmp/moonwake-first-frame-XXXXXX";
        dataDir = mkdtemp(tmpl) ? tmpl : "/tmp";
        // Another build of the game (an older commit, for a before and
        // after) when MOONWAKE_GAME names it.
        const char* other = std::getenv("MOONWAKE_GAME");
        game = {other && *other ? other : MOONWAKE_BINARY, "--scene", "2", "--frames", "1",
                "--data-dir", dataDir};
        bare = {SDL_FIRST_FRAME_BINARY};
        windowOnly = {SDL_WINDOW_ONLY_BINARY};
    }
    ~Programs() {
        std::error_code ec;
        if (dataDir != "/tmp") std::filesystem::remove_all(dataDir, ec);
    }
};

Programs& programs() {
    static Programs p;
    return p;
}

bool ready(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return false;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}

// The game's level 1 and the bare program, in turns.
void BM_FirstFrameGameAndBare(benchmark::State& state) {
    if (!ready(state)) return;
    Programs& p = programs();
    // One start of each first: the save made, the shader cache filled.
    timeRun(p.game, p.dataDir);
    timeRun(p.bare, "");
    double game = 0, bare = 0, gameExit = 0, bareExit = 0;
    long n = 0;
    for (auto _ : state) {
        const bool gameFirst = n % 2 == 0;
        Run g, b;
        if (gameFirst) g = timeRun(p.game, p.dataDir);
        b = timeRun(p.bare, "");
        if (!gameFirst) g = timeRun(p.game, p.dataDir);
        if (g.firstFrameMs < 0 || b.firstFrameMs < 0 || g.status != 0 || b.status != 0) {
            state.SkipWithError("a program did not show its first frame");
            return;
        }
        state.SetIterationTime(g.firstFrameMs / 1000.0);
        game += g.firstFrameMs;
        bare += b.firstFrameMs;
        gameExit += g.exitMs;
        bareExit += b.exitMs;
        ++n;
    }
    if (n == 0) return;
    state.counters["game_ms"] = game / n;
    state.counters["bare_ms"] = bare / n;
    state.counters["gap_ms"] = (game - bare) / n;
    state.counters["game_exit_ms"] = gameExit / n;
    state.counters["bare_exit_ms"] = bareExit / n;
}
BENCHMARK(BM_FirstFrameGameAndBare)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

// The driver alone: window, renderer, one frame (sdl_window_only).
void BM_FirstFrameWindowOnly(benchmark::State& state) {
    if (!ready(state)) return;
    timeRun(programs().windowOnly, "");
    for (auto _ : state) {
        const Run r = timeRun(programs().windowOnly, "");
        if (r.firstFrameMs < 0) {
            state.SkipWithError("sdl_window_only did not show its first frame");
            return;
        }
        state.SetIterationTime(r.firstFrameMs / 1000.0);
    }
}
BENCHMARK(BM_FirstFrameWindowOnly)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
