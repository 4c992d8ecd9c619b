#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/WaitStopper.h"
#include "platform/WinePrefix.h"

namespace tolmi {

// A program to start and wait for: an argument vector handed to exec, never a shell.
struct ProgramCommand {
    std::string program;                 // host path of the file to execute (UTF-8)
    std::vector<std::string> arguments;  // after the program's own name (UTF-8)
    std::string workingDirectory;        // empty: this process's own
    // The prefix the program works on, passed as WINEPREFIX; without one the environment
    // is handed on as it is.
    std::optional<WinePrefix> winePrefix;
    // The program and what it starts get a process group of their own, so that Kill ends
    // them all and nothing else.
    bool ownProcessGroup = false;
    // Its standard output goes to this process's standard error (a front end whose own
    // standard output is a report); standard input is always the null device.
    bool outputToStandardError = false;

    bool operator==(const ProgramCommand&) const = default;
};

// How a program ended: its exit status, or the signal that ended it.
struct ProgramEnd {
    // Unknown: it ended, but its status was collected by someone else.
    enum class Kind { Exited, Signalled, Unknown };
    Kind kind = Kind::Exited;
    int code = 0;  // the exit status (0-255), or the signal number

    bool operator==(const ProgramEnd&) const = default;
};

struct ProgramWait {
    enum class Outcome {
        Ended,     // `end` says how
        TimedOut,  // the limit passed; the program runs on and can be waited for again
        Stopped,   // the stopper was stopped; the program runs on
    };
    Outcome outcome = Outcome::Ended;
    ProgramEnd end;
};

// One started program, used from one thread at a time; another thread ends a wait through
// the wait's stopper. Destroying the handle never ends the program: one still running then
// runs on by itself (and is reaped when it ends, never left as a zombie).
class RunningProgram {
  public:
    virtual ~RunningProgram() = default;

    // Waits until the program ends, `limit` passes (none: no limit) or `stopper` is
    // stopped. Once it has ended, every further wait gives the same end at once.
    virtual ProgramWait Wait(std::optional<std::chrono::milliseconds> limit,
                             const WaitStopper* stopper) = 0;

    // Ends the program by SIGKILL (with its whole group when it has its own). Meant for
    // helper programs whose waiting is all they do; the wait that follows gives the end.
    virtual void Kill() = 0;

    virtual int processId() const = 0;
};

struct ProgramStart {
    std::unique_ptr<RunningProgram> program;  // nullptr when it could not be started
    std::string error;                        // CP932, why it could not be started
};

// Starts programs and hands them back to be waited for.
class ProgramRunner {
  public:
    virtual ~ProgramRunner() = default;
    virtual ProgramStart Start(const ProgramCommand& command) = 0;
};

}  // namespace tolmi
