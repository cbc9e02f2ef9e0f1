/*
 * Runs work items in child processes and gathers their text through one pipe per child. runAll()
 * starts children up to the limit, waits on their pipes with poll(), and fills a freed place on
 * its next pass. End of file on a pipe marks its child as done; the child is then reaped and its
 * text filed under its item's index.
 */
#include "tools/levelplay/Forked.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace levelplay {
namespace {

// Runs `work` in a forked copy of this process and returns what it wrote.
// The copy never returns: it leaves with _exit, running no destructors of
// the parent's objects.
struct Child {
    pid_t pid = -1;
    int fd = -1;
    std::string out;
};

Child start(const std::function<std::string()>& work) {
    int p[2];
    if (pipe(p) != 0) return {};
    // Empties the stdio buffers before the fork; otherwise the child would inherit pending output
    // and could print it a second time.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        const std::string r = work();
        std::size_t at = 0;
        // write() may take only part of the text, so the loop goes on from where it stopped.
        while (at < r.size()) {
            const ssize_t n = write(p[1], r.data() + at, r.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    // The parent must drop its own write end, or read() would never see end of file.
    close(p[1]);
    if (pid < 0) {
        close(p[0]);
        return {};
    }
    return {pid, p[0], {}};
}

}  // namespace

std::vector<std::string> runAll(const std::vector<std::function<std::string()>>& work, int jobs) {
    std::vector<std::string> results(work.size());
    std::vector<std::pair<std::size_t, Child>> running;
    std::size_t next = 0;
    while (next < work.size() || !running.empty()) {
        while (next < work.size() && static_cast<int>(running.size()) < std::max(1, jobs)) {
            running.push_back({next, start(work[next])});
            ++next;
        }
        std::vector<pollfd> fds;
        for (auto& r : running) fds.push_back({r.second.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) continue;
        // Going backwards, an erase moves only entries already visited, so fds[i] and running[i]
        // still match.
        for (std::size_t i = running.size(); i-- > 0;) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Child& c = running[i].second;
            char buf[4096];
            const ssize_t n = read(c.fd, buf, sizeof buf);
            if (n > 0) {
                c.out.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            close(c.fd);
            int status = 0;
            waitpid(c.pid, &status, 0);
            results[running[i].first] = std::move(c.out);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return results;
}


}  // namespace levelplay
