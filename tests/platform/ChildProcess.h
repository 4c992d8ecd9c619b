#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace tolmi::testing {

// A tool program started as a real process with pipes on its standard input and output.
// Closing the input is how the tests release or end it.
class ChildProcess {
  public:
    explicit ChildProcess(std::vector<std::string> argv) {
        int in[2] = {-1, -1};
        int out[2] = {-1, -1};
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        if (::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~ChildProcess() {
        CloseInput();
        Wait();
        if (output_ >= 0) ::close(output_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }

    void CloseInput() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }

    // One line of its output without the line feed; empty at the end of the output.
    std::string ReadLine() {
        std::string line;
        char c;
        while (output_ >= 0 && ::read(output_, &c, 1) == 1 && c != '\n') line.push_back(c);
        return line;
    }

    void Kill() {
        if (pid_ > 0 && status_ < 0) ::kill(pid_, SIGKILL);
    }

    // The exit code, or 128 + the signal that ended it.
    int Wait() {
        if (pid_ <= 0) return -1;
        if (status_ >= 0) return status_;
        int raw = 0;
        while (::waitpid(pid_, &raw, 0) < 0) {
            if (errno != EINTR) return status_ = -1;
        }
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status_;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int status_ = -1;
};

}  // namespace tolmi::testing
