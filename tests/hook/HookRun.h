#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace tolmi::testing {

// One run of a program as a real process: the given bytes on a pipe at its standard input
// (or on another descriptor), its output taken whole, its exit told apart from a signal.
struct ProcessRun {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> env;  // added to this process's
    std::string input;                                     // written to standard input, then closed
    bool leaveInputOpen = false;  // keep the input pipe open (and unread) to the end
    int streamFd = -1;            // put `stream` on this descriptor as well
    std::string stream;
    long fileSizeLimit = -1;  // RLIMIT_FSIZE for the child: a full disk

    bool exited = false;
    int status = -1;
    std::string out, err;
    std::string unreadInput;  // what was still in the input pipe when it ended
    double seconds = 0;

    ProcessRun& Run() {
        int in[2], out[2], err[2], st[2];
        if (::pipe(in) || ::pipe(out) || ::pipe(err) || ::pipe(st)) return *this;
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::signal(SIGPIPE, SIG_DFL);  // as apt starts it, whatever this process ignores
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            if (streamFd >= 0) ::dup2(st[0], streamFd);
            for (int fd = 3; fd < 64; ++fd)
                if (fd != streamFd) ::close(fd);
            for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
            if (fileSizeLimit >= 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{static_cast<rlim_t>(fileSizeLimit),
                             static_cast<rlim_t>(fileSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::vector<char*> args;
            for (std::string& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        if (!leaveInputOpen) ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        ::close(st[0]);
        // Small inputs: they fit in the pipes before the child reads them. A child that
        // ends before this write (a busy machine may run it first) must not take the test
        // down with SIGPIPE: the write then fails with EPIPE instead.
        ::signal(SIGPIPE, SIG_IGN);
        (void)!::write(in[1], input.data(), input.size());
        if (!leaveInputOpen) ::close(in[1]);
        (void)!::write(st[1], stream.data(), stream.size());
        ::close(st[1]);
        char buffer[4096];
        for (int* fd : {&out[0], &err[0]}) {
            std::string& into = fd == &out[0] ? this->out : this->err;
            ssize_t n;
            while ((n = ::read(*fd, buffer, sizeof buffer)) > 0) into.append(buffer, n);
            ::close(*fd);
        }
        int ws = 0;
        ::waitpid(pid, &ws, 0);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        exited = WIFEXITED(ws);
        status = exited ? WEXITSTATUS(ws) : WTERMSIG(ws);
        if (leaveInputOpen) {
            // The child is gone; what it left in the pipe is still there to read.
            ::close(in[1]);
            ssize_t n;
            while ((n = ::read(in[0], buffer, sizeof buffer)) > 0) unreadInput.append(buffer, n);
            ::close(in[0]);
        }
        return *this;
    }
};

}  // namespace tolmi::testing
