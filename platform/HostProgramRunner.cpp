/*
 * Turns a ProgramCommand into argument, environment and signal settings for posix_spawn, and wraps
 * the new process in a handle that waits for it, kills it and collects its end. Wait and Kill both
 * go through Reap, which keeps the end in `end_`, so the process number is not used again once the
 * process has been collected. The handle keeps no lock around `end_`, so calls on one handle must
 * not overlap.
 */
#include "platform/HostProgramRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/ErrorText.h"
#include "platform/PlatformTexts.h"
#include "platform/Text.h"

extern char** environ;

namespace tolmi {

namespace {

using Clock = std::chrono::steady_clock;

// Where there is no pidfd (an old kernel) a wait looks again on this tick.
constexpr std::chrono::milliseconds kTick{10};

// Gives -1 when the kernel lacks the call or refuses it; Wait then falls back on short ticks.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

ProgramEnd EndOf(int status) {
    if (WIFSIGNALED(status)) return ProgramEnd{ProgramEnd::Kind::Signalled, WTERMSIG(status)};
    return ProgramEnd{ProgramEnd::Kind::Exited, WEXITSTATUS(status)};
}

class HostRunningProgram final : public RunningProgram {
  public:
    HostRunningProgram(pid_t pid, bool ownGroup)
        : pid_(pid), pidFd_(OpenPidFd(pid)), ownGroup_(ownGroup) {}

    // An end already collected needs nothing more. Otherwise waitpid has to go on after this
    // object is gone, and it must not hold up the caller, hence a detached thread.
    ~HostRunningProgram() override {
        if (pidFd_ >= 0) ::close(pidFd_);
        if (end_) return;
        // The program runs on; its end still has to be collected by its parent, which is
        // this process.
        const pid_t pid = pid_;
        // The number is copied, since the members no longer exist by the time the thread uses
        // them.
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }

    ProgramWait Wait(std::optional<std::chrono::milliseconds> limit,
                     const WaitStopper* stopper) override {
        // With no limit the deadline is the clock's largest value, which serves below as the mark
        // for "none".
        const Clock::time_point deadline = limit ? Clock::now() + *limit : Clock::time_point::max();
        for (;;) {
            // Reaping comes before the stopper and the clock, so a program that has already ended
            // is reported as ended even with a limit of zero or a stop under way.
            if (Reap()) return ProgramWait{ProgramWait::Outcome::Ended, *end_};
            if (stopper && stopper->stopped())
                return ProgramWait{ProgramWait::Outcome::Stopped, {}};
            const Clock::time_point now = Clock::now();
            if (now >= deadline) return ProgramWait{ProgramWait::Outcome::TimedOut, {}};

            pollfd fds[2];
            nfds_t count = 0;
            if (pidFd_ >= 0) fds[count++] = pollfd{pidFd_, POLLIN, 0};
            if (stopper && stopper->fd() >= 0) fds[count++] = pollfd{stopper->fd(), POLLIN, 0};
            std::chrono::milliseconds pause = std::chrono::milliseconds::max();
            // Rounded up: with 0.4 ms left, rounding down would give poll a timeout of 0 and spin
            // the loop until the deadline.
            if (deadline != Clock::time_point::max())
                pause = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
            // When the program or the stopper has no descriptor, poll cannot wake for it, so the
            // sleep is cut to one tick and the loop looks again.
            if (pidFd_ < 0 || (stopper && stopper->fd() < 0)) pause = std::min(pause, kTick);
            // poll takes an int, where -1 means no timeout. Longer waits are capped at 2^30 ms,
            // about 12 days, after which the loop goes round and works out the rest.
            const int timeout = pause == std::chrono::milliseconds::max()
                                    ? -1
                                    : static_cast<int>(std::min<std::chrono::milliseconds::rep>(
                                          pause.count(), 1 << 30));
            ::poll(fds, count, timeout);
        }
    }

    // A negative number signals the whole process group, so children that stayed in it go too.
    // Kill does not wait: a later Wait or the destructor collects the end.
    void Kill() override {
        if (Reap()) return;
        // Not yet reaped, so the number is still this program's (and its group's).
        ::kill(ownGroup_ ? -pid_ : pid_, SIGKILL);
    }

    int processId() const override { return pid_; }

  private:
    // Looks without blocking: waitpid gives 0 while the program runs, and `end_` stays empty. Once
    // `end_` is set waitpid is not called again, as the system may have given the number to
    // another process.
    bool Reap() {
        if (end_) return true;
        int status = 0;
        pid_t done;
        do {
            done = ::waitpid(pid_, &status, WNOHANG);
        } while (done < 0 && errno == EINTR);
        if (done == pid_) {
            end_ = EndOf(status);
        } else if (done < 0) {
            // Someone else collected it (ECHILD): it has ended, how is not known here.
            end_ = ProgramEnd{ProgramEnd::Kind::Unknown, 0};
        }
        return end_.has_value();
    }

    pid_t pid_;
    int pidFd_;
    bool ownGroup_;
    std::optional<ProgramEnd> end_;
};

// This process's environment with WINEPREFIX set to the prefix, when there is one.
std::vector<std::string> Environment(const ProgramCommand& command) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        // An inherited WINEPREFIX is dropped so that the one added below is the only entry; 11 is
        // the length of "WINEPREFIX=".
        if (command.winePrefix && std::strncmp(*e, "WINEPREFIX=", 11) == 0) continue;
        env.emplace_back(*e);
    }
    if (command.winePrefix) env.push_back("WINEPREFIX=" + command.winePrefix->dir());
    return env;
}

// The result points into the strings of `words`, which must outlive it and stay unchanged. The
// null at the end is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> out;
    out.reserve(words.size() + 1);
    for (std::string& w : words) out.push_back(w.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ProgramStart HostProgramRunner::Start(const ProgramCommand& command) {
    const std::string shown = text::FromUtf8(command.program);
    if (command.program.empty()) return ProgramStart{nullptr, PT().launchNoCommand};

    // The first word is the program itself, as argv[0].
    std::vector<std::string> words{command.program};
    words.insert(words.end(), command.arguments.begin(), command.arguments.end());
    std::vector<std::string> env = Environment(command);
    std::vector<char*> argv = Pointers(words);
    std::vector<char*> envp = Pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (command.outputToStandardError)
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    if (!command.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, command.workingDirectory.c_str());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    // Ignored signals and the signal mask both survive exec, so both are reset. SIGKILL and
    // SIGSTOP are taken out because their handling cannot be changed.
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (command.ownProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        // Group 0 means a new group numbered like the child itself, which is what lets Kill
        // address it as the negated process number.
        posix_spawnattr_setpgroup(&attr, 0);
    }
    posix_spawnattr_setflags(&attr, flags);

    // posix_spawn returns the error number instead of setting errno, and unlike posix_spawnp it
    // does not search $PATH.
    pid_t pid = -1;
    const int err =
        ::posix_spawn(&pid, command.program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return ProgramStart{nullptr, shown + PT().launchFailed + "\n" + ErrorText(err)};
    return ProgramStart{std::make_unique<HostRunningProgram>(pid, command.ownProcessGroup), {}};
}

}  // namespace tolmi
