/*
 * Starts a program through two forks and reports how its first moments went. StartWatched forks a
 * watcher, which forks again and execs the program; the watcher learns of a failed exec through
 * one pipe, polls the program until it ends or the time is up, and sends one Report back through
 * another pipe. StartWatched blocks until the Report or the end of that pipe arrives and then
 * reaps the watcher, so a call can last as long as the watch.
 */
#include "platform/WatchedStart.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tolmi {

namespace {

// What the watching child hands back through its pipe.
struct Report {
    // A WatchedStartResult::Kind as a number; StartWatched casts it back.
    std::int32_t kind;
    // An errno, an exit status or a signal number, depending on `kind`.
    std::int32_t code;
};

// Only async-signal-safe calls from here on: the child of a threaded program.
void WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // Gives up silently; the reader then sees the pipe end before a full Report.
        if (n <= 0) return;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Monotonic, so setting the wall clock neither shortens nor stretches the watch.
long long NowMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

[[noreturn]] void Watch(const char* path, char* const* argv, int reportFd, long long watchMs) {
    int execPipe[2];
    // Close-on-exec is what signals success: if the program inherited the write end, the read
    // below would block for as long as the program held it open.
    if (::pipe2(execPipe, O_CLOEXEC) != 0) {
        Report r{static_cast<std::int32_t>(WatchedStartResult::Kind::NotStarted), errno};
        WriteAll(reportFd, &r, sizeof r);
        ::_exit(0);
    }
    const pid_t program = ::fork();
    // Saved at once, since the close that follows may overwrite errno.
    const int forkError = errno;
    if (program == 0) {
        ::close(execPipe[0]);
        ::close(reportFd);
        // The program starts with no signal held back, whatever this thread holds.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(path, argv);
        const int error = errno;
        WriteAll(execPipe[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(execPipe[1]);
    Report r{static_cast<std::int32_t>(WatchedStartResult::Kind::NotStarted), forkError};
    if (program < 0) {
        WriteAll(reportFd, &r, sizeof r);
        ::_exit(0);
    }
    // The pipe closes on a successful exec; an errno arrives through it otherwise.
    int execError = 0;
    ssize_t got;
    do {
        got = ::read(execPipe[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    // A whole errno means exec failed and the child is about to exit, so the blocking wait is
    // short. End of file, with nothing read, means the program is running.
    if (got == static_cast<ssize_t>(sizeof execError)) {
        ::waitpid(program, nullptr, 0);
        r.code = execError;
        WriteAll(reportFd, &r, sizeof r);
        ::_exit(0);
    }
    // The watch counts from the successful exec, not from the call to StartWatched.
    const long long end = NowMs() + watchMs;
    // Running is assumed, and stands unless waitpid hands over an end status below.
    r.kind = static_cast<std::int32_t>(WatchedStartResult::Kind::Running);
    r.code = 0;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(program, &status, WNOHANG);
        if (done == program) {
            if (WIFSIGNALED(status)) {
                r.kind = static_cast<std::int32_t>(WatchedStartResult::Kind::Killed);
                r.code = WTERMSIG(status);
            } else {
                // Without WUNTRACED, waitpid reports only ended children, so one not killed by a
                // signal has exited and its status is valid.
                const int exit = WEXITSTATUS(status);
                r.kind = static_cast<std::int32_t>(exit == 0 ? WatchedStartResult::Kind::Ended
                                                             : WatchedStartResult::Kind::Failed);
                r.code = exit;
            }
            break;
        }
        if (done < 0 && errno != EINTR) break;
        // Tested after waitpid, so even a watch of 0 ms looks at the program once.
        if (NowMs() >= end) break;
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    WriteAll(reportFd, &r, sizeof r);
    ::_exit(0);
}

}  // namespace

WatchedStartResult StartWatched(const std::string& program,
                                const std::vector<std::string>& arguments,
                                std::chrono::milliseconds watch) {
    // Everything the children need is made before the fork: they may not allocate.
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // These pointers lead into `words`, which must not change from here on.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    WatchedStartResult result;
    int reportPipe[2];
    if (::pipe2(reportPipe, O_CLOEXEC) != 0) {
        result.code = errno;
        return result;
    }
    const pid_t watcher = ::fork();
    if (watcher == 0) {
        ::close(reportPipe[0]);
        Watch(program.c_str(), argv.data(), reportPipe[1], watch.count());
    }
    // Saved before close can change it. The parent has to give up its own write end, or the read
    // loop would never see the end of the pipe if the watcher died.
    const int forkError = errno;
    ::close(reportPipe[1]);
    if (watcher < 0) {
        ::close(reportPipe[0]);
        result.code = forkError;
        return result;
    }
    Report r{};
    std::size_t have = 0;
    // A read may return part of the Report, so the pieces are joined until it is whole or the pipe
    // ends.
    while (have < sizeof r) {
        ssize_t n = ::read(reportPipe[0], reinterpret_cast<char*>(&r) + have, sizeof r - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    ::close(reportPipe[0]);
    // Reaps the watcher, which would otherwise stay a zombie; its exit status is ignored because
    // the Report carries the outcome.
    while (::waitpid(watcher, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (have != sizeof r) {
        // The watcher died before it could tell: whether the program runs is unknown, so
        // it is not claimed to.
        result.code = ECHILD;
        return result;
    }
    result.kind = static_cast<WatchedStartResult::Kind>(r.kind);
    result.code = r.code;
    return result;
}

}  // namespace tolmi
