#include "hook/LimitedChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tolmi::hook {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kOutputLimit = 8u << 20;
constexpr std::chrono::milliseconds kGrace{2000};

// glibc has no wrapper for it; the values are the kernel's (linux/ioprio.h).
int SetIoPriority(int ioClass, int level) {
    constexpr int kWhoProcess = 1;
    constexpr int kClassShift = 13;
    return static_cast<int>(
        ::syscall(SYS_ioprio_set, kWhoProcess, 0, (ioClass << kClassShift) | level));
}

void WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Reads what is there; false at the end of the pipe.
bool Drain(int fd, std::string& into) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            const std::size_t room = into.size() < kOutputLimit ? kOutputLimit - into.size() : 0;
            into.append(buffer, std::min<std::size_t>(room, static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return true;
        return false;
    }
}

}  // namespace

ChildOutcome LimitedChild::Run(const std::vector<std::string>& argv,
                               std::chrono::milliseconds limit) {
    ChildOutcome outcome;
    if (argv.empty()) {
        outcome.error = EINVAL;
        return outcome;
    }
    int out[2], err[2], report[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        outcome.error = errno;
        return outcome;
    }
    if (::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        outcome.error = errno;
        ::close(out[0]);
        ::close(out[1]);
        return outcome;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) {
        outcome.error = errno;
        for (int fd : {out[0], out[1], err[0], err[1], report[0], report[1]}) ::close(fd);
        return outcome;
    }
    if (pid == 0) {
        ::setpgid(0, 0);
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::signal(SIGPIPE, SIG_DFL);
        // Failing to lower its priority is no reason not to run it.
        (void)::setpriority(PRIO_PROCESS, 0, kNiceness);
        (void)SetIoPriority(kIoClass, kIoLevel);
        ::execvp(args[0], args.data());
        const int e = errno;
        WriteAll(report[1], &e, sizeof e);
        ::_exit(127);
    }
    ::setpgid(pid, pid);  // either side may come first; the group must exist before a kill
    ::close(out[1]);
    ::close(err[1]);
    ::close(report[1]);
    int e = 0;
    const bool execFailed = ::read(report[0], &e, sizeof e) == static_cast<ssize_t>(sizeof e);
    ::close(report[0]);

    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    // The child's end is waited for as an event too, so that nothing is slept through.
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    const Clock::time_point deadline = Clock::now() + limit;
    bool outOpen = true, errOpen = true, timedOut = false, killSent = false;
    int waitStatus = 0;
    Clock::time_point killAt{};
    for (;;) {
        if (::waitpid(pid, &waitStatus, WNOHANG) == pid) {
            // Take what is still in the pipes, but never wait for a descendant holding them.
            if (outOpen) outOpen = Drain(out[0], outcome.out);
            if (errOpen) errOpen = Drain(err[0], outcome.err);
            break;
        }
        const Clock::time_point now = Clock::now();
        if (!timedOut && now >= deadline) {
            timedOut = true;
            ::kill(-pid, SIGTERM);
            killAt = now + kGrace;
        }
        if (timedOut && !killSent && now >= killAt) {
            killSent = true;
            ::kill(-pid, SIGKILL);
        }
        const Clock::time_point next = timedOut ? killAt : deadline;
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        // Without a descriptor for the child's end, its pipes closing is the sign, and a
        // short sleep covers the moment between that and its exit.
        const long long most = pidFd >= 0 || outOpen || errOpen ? 50 : 1;
        wait = std::max<long long>(1, std::min<long long>(wait, most));
        pollfd fds[3] = {{outOpen ? out[0] : -1, POLLIN, 0},
                         {errOpen ? err[0] : -1, POLLIN, 0},
                         {pidFd, POLLIN, 0}};
        ::poll(fds, 3, static_cast<int>(wait));
        if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            outOpen = Drain(out[0], outcome.out);
        if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            errOpen = Drain(err[0], outcome.err);
    }
    if (pidFd >= 0) ::close(pidFd);
    if (timedOut) ::kill(-pid, SIGKILL);  // what it left of its group goes with it
    ::close(out[0]);
    ::close(err[0]);

    if (execFailed) {
        outcome.end = ChildOutcome::End::NotStarted;
        outcome.error = e;
    } else if (timedOut) {
        outcome.end = ChildOutcome::End::TimedOut;
    } else if (WIFEXITED(waitStatus)) {
        outcome.end = ChildOutcome::End::Exited;
        outcome.status = WEXITSTATUS(waitStatus);
    } else {
        outcome.end = ChildOutcome::End::Signalled;
        outcome.status = WTERMSIG(waitStatus);
    }
    return outcome;
}

}  // namespace tolmi::hook
