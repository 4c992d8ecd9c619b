#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace tolmi::testing {

// Runs `body` in a forked child, so that what it does to its process (a file size or an
// address space limit, a call that would block for ever, a crash) stays there. The result is
// the body's return value as the child's exit code, 128 + the signal that ended the child
// (its alarm after `seconds` among them), or -1 when no child could be run.
inline int InChild(const std::function<int()>& body, unsigned seconds = 20) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(seconds);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tolmi::testing
