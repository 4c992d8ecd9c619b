#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tolmi::testing {

// tolmi-cli as a real process: its arguments, environment additions, its output taken
// whole, and its end told apart from a signal.
struct CliProcess {
    std::vector<std::string> args;                          // after the program's name
    std::vector<std::pair<std::string, std::string>> env;  // added to this process's
    long fileSizeLimit = -1;  // RLIMIT_FSIZE: a disk that fills up
    uid_t user = 0;           // not 0: run as this user (when this process is root)
    bool errOnTerminal = false;  // standard error on a pseudo-terminal, not a pipe

    pid_t pid = -1;
    bool exited = false;
    int status = -1;  // the exit status, or the signal
    std::string out, err;

    static std::string Program() { return TOLMI_CLI; }

    // Starts it; Finish collects it.
    CliProcess& Begin() {
        if (::pipe(outPipe_) != 0) return *this;
        if (errOnTerminal) {
            termios raw{};
            ::cfmakeraw(&raw);  // the bytes as written
            if (::openpty(&errPipe_[0], &errPipe_[1], nullptr, &raw, nullptr) != 0) return *this;
        } else if (::pipe(errPipe_) != 0) {
            return *this;
        }
        pid = ::fork();
        if (pid == 0) {
            ::dup2(outPipe_[1], 1);
            ::dup2(errPipe_[1], 2);
            for (int fd = 3; fd < 256; ++fd) ::close(fd);
            for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
            if (fileSizeLimit >= 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (user != 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(126);
            std::vector<std::string> argv{Program()};
            argv.insert(argv.end(), args.begin(), args.end());
            std::vector<char*> raw;
            for (std::string& a : argv) raw.push_back(a.data());
            raw.push_back(nullptr);
            ::execv(raw[0], raw.data());
            ::_exit(127);
        }
        ::close(outPipe_[1]);
        ::close(errPipe_[1]);
        return *this;
    }
    CliProcess& Finish() {
        // Both at once, so that neither fills up while the other is waited for; a terminal's
        // end says EIO, not 0, once the other side is closed.
        char buffer[4096];
        pollfd ends[2] = {{outPipe_[0], POLLIN, 0}, {errPipe_[0], POLLIN, 0}};
        int open = 2;
        while (open > 0 && ::poll(ends, 2, -1) > 0) {
            for (pollfd& e : ends) {
                if (e.fd < 0 || e.revents == 0) continue;
                const ssize_t n = ::read(e.fd, buffer, sizeof buffer);
                if (n > 0) {
                    (e.fd == outPipe_[0] ? out : err).append(buffer, static_cast<std::size_t>(n));
                    continue;
                }
                ::close(e.fd);
                e.fd = -1;
                --open;
            }
        }
        int ws = 0;
        ::waitpid(pid, &ws, 0);
        exited = WIFEXITED(ws);
        status = exited ? WEXITSTATUS(ws) : WTERMSIG(ws);
        return *this;
    }
    CliProcess& Run() { return Begin().Finish(); }

  private:
    int outPipe_[2]{-1, -1};
    int errPipe_[2]{-1, -1};
};

// Whether another user (nobody, as root drops to it) can start the command line: every
// directory above it must let others through. A build tree under a private directory (a
// clone in mktemp -d's 0700 folder) does not.
inline bool OthersCanRunTheCli() {
    std::filesystem::path p = CliProcess::Program();
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    for (p = p.parent_path(); !p.empty(); p = p.parent_path()) {
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
        if (p == p.root_path()) break;
    }
    return true;
}

}  // namespace tolmi::testing
