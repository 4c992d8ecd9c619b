#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "monitor/Session.h"
#include "platform/ProgramRunner.h"
#include "platform/WaitStopper.h"
#include "platform/WineServer.h"
#include "platform/WinePrefix.h"
#include "store/StoreServices.h"

namespace tolmi {

// How long to wait, after the program has ended, before the stop reads the disk: for a Wine
// program until the prefix's wineserver has written its files back (with a limit), else a
// fixed time (none by default).
struct Settling {
    std::optional<WinePrefix> prefix;           // set: wait for its wineserver
    std::chrono::milliseconds time{0};          // without a prefix: the time to wait
    std::chrono::milliseconds wineLimit{60000};  // with one: the most to wait for it
};

// Where a run-and-watch step stands, and what each of its parts found.
struct RunAndWatchOutcome {
    enum class Stage {
        NotStarted,       // nothing matched the pattern: no run (as the button)
        ProgramFailed,    // the run started but the program could not; the run was stopped
        Waiting,          // the run and the program are under way
        WaitGivenUp,      // the wait for the program was stopped; the program runs on
        Settled,          // the program ended and the disk was given its time
        Stopped,          // the run was stopped as the button does
        StopRefused,      // the stop could not read the run's directory: the run stays open
    };
    Stage stage = Stage::NotStarted;
    std::string programError;              // CP932, why the program could not start
    std::optional<ProgramEnd> programEnd;  // how the program ended, once it has
    std::optional<WineServerWait> settled;  // how the wait for the wineserver went
};

// The run around one program: start a run on the pattern, start the program (an argument
// vector, never a shell), wait for it to end, let the disk settle, stop the run. Each part
// is a call of its own, so that a window can wait on a thread and offer to stop waiting, and
// a command line can do all four in a row. The start and the stop are the button's own
// steps (ToggleMonitoring), so the run is kept, logged and reported as any other.
class RunAndWatch {
  public:
    RunAndWatch(ProgramRunner& runner, WineServer& wineServer);

    // Starts the run and then the program. A start that matched nothing starts no program.
    RunAndWatchOutcome& Start(Session& session, const Options& options, const Paths& paths,
                              const std::string& patternText, StoreServices& services,
                              const ProgramCommand& command);
    // Waits for the program to end; `stopper` may end the wait (the program runs on).
    RunAndWatchOutcome& WaitForProgram(const WaitStopper* stopper = nullptr);
    // Lets the disk settle after the program.
    RunAndWatchOutcome& Settle(const Settling& settling, const WaitStopper* stopper = nullptr);
    // Stops the run as the button does.
    RunAndWatchOutcome& Stop(Session& session, const Options& options, const Paths& paths,
                             StoreServices& services);

    // All four in a row, with no way to give up the wait.
    RunAndWatchOutcome& Whole(Session& session, const Options& options, const Paths& paths,
                              const std::string& patternText, StoreServices& services,
                              const ProgramCommand& command, const Settling& settling);

    const RunAndWatchOutcome& Outcome() const { return outcome_; }

  private:
    ProgramRunner& runner_;
    WineServer& wineServer_;
    std::unique_ptr<RunningProgram> program_;
    std::string pattern_;
    RunAndWatchOutcome outcome_;
};

}  // namespace tolmi
