#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tolmi::hook {

// How a child run under a time limit ended.
struct ChildOutcome {
    enum class End { Exited, Signalled, TimedOut, NotStarted };
    End end = End::NotStarted;
    int status = -1;  // the exit status (Exited) or the signal (Signalled)
    int error = 0;    // errno when it could not be started
    std::string out;  // its standard output, cut at a few megabytes
    std::string err;  // its standard error, cut the same way
};

// Runs one program (found along PATH, no shell) as a background job of the package manager:
// its standard input is /dev/null, so nothing can wait for a keyboard; it runs at a lower CPU
// and I/O priority, in a process group of its own; past the time limit the whole group gets
// SIGTERM, and SIGKILL a moment later, so nothing it started outlives the limit either.
class LimitedChild {
  public:
    static constexpr int kNiceness = 10;
    // Best effort, the lowest level: an idle class could starve behind a busy disk and
    // run into every limit.
    static constexpr int kIoClass = 2;
    static constexpr int kIoLevel = 7;

    static ChildOutcome Run(const std::vector<std::string>& argv, std::chrono::milliseconds limit);
};

}  // namespace tolmi::hook
