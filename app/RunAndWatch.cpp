/*
 * Wraps a monitoring run around one program, with outcome_.stage deciding which step may act next.
 * Start moves it to Waiting, WaitForProgram leaves it there when the program ends, Settle moves it
 * to Settled, and Stop closes the run. A step called in a stage it does not handle returns the
 * outcome unchanged, so the calls can follow one another without checks between them. Start keeps
 * the pattern for Stop, as the same toggle both starts and stops a run.
 */
#include "app/RunAndWatch.h"

#include <poll.h>

#include <thread>

#include "app/MonitoringRun.h"

namespace tolmi {

RunAndWatch::RunAndWatch(ProgramRunner& runner, WineServer& wineServer)
    : runner_(runner), wineServer_(wineServer) {}

RunAndWatchOutcome& RunAndWatch::Start(Session& session, const Options& options, const Paths& paths,
                                       const std::string& patternText, StoreServices& services,
                                       const ProgramCommand& command) {
    outcome_ = RunAndWatchOutcome{};
    pattern_ = patternText;
    // A session already running is left alone, since the toggle would stop that run. The stage
    // stays NotStarted, so a later Stop does not touch it either.
    if (!session.idle) return outcome_;
    ToggleMonitoring(session, options, paths, patternText, services);
    if (session.idle) return outcome_;  // nothing matched: no run, no program
    ProgramStart started = runner_.Start(command);
    if (!started.program) {
        // A run around a program that never ran has nothing to watch: it ends at once, so
        // that no run is left open behind a failure.
        outcome_.programError = started.error;
        ToggleMonitoring(session, options, paths, pattern_, services);
        outcome_.stage = RunAndWatchOutcome::Stage::ProgramFailed;
        return outcome_;
    }
    program_ = std::move(started.program);
    outcome_.stage = RunAndWatchOutcome::Stage::Waiting;
    return outcome_;
}

RunAndWatchOutcome& RunAndWatch::WaitForProgram(const WaitStopper* stopper) {
    if (outcome_.stage != RunAndWatchOutcome::Stage::Waiting || !program_) return outcome_;
    const ProgramWait waited = program_->Wait(std::nullopt, stopper);
    // Settle acts only on Waiting, so giving up here also skips the settling; Stop still accepts
    // WaitGivenUp and can end the run.
    if (waited.outcome == ProgramWait::Outcome::Ended) {
        outcome_.programEnd = waited.end;
    } else {
        outcome_.stage = RunAndWatchOutcome::Stage::WaitGivenUp;
    }
    return outcome_;
}

RunAndWatchOutcome& RunAndWatch::Settle(const Settling& settling, const WaitStopper* stopper) {
    if (outcome_.stage != RunAndWatchOutcome::Stage::Waiting) return outcome_;
    if (settling.prefix) {
        outcome_.settled = wineServer_.WaitForEnd(*settling.prefix, settling.wineLimit, stopper);
    } else if (settling.time.count() > 0) {
        // Polling the stopper's descriptor sleeps for up to the given time but wakes early once it
        // is readable, which a plain sleep could not do. The stage becomes Settled either way.
        if (stopper != nullptr && stopper->fd() >= 0) {
            pollfd p{stopper->fd(), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(settling.time.count()));
        } else {
            std::this_thread::sleep_for(settling.time);
        }
    }
    outcome_.stage = RunAndWatchOutcome::Stage::Settled;
    return outcome_;
}

RunAndWatchOutcome& RunAndWatch::Stop(Session& session, const Options& options, const Paths& paths,
                                      StoreServices& services) {
    using Stage = RunAndWatchOutcome::Stage;
    if (outcome_.stage == Stage::NotStarted || outcome_.stage == Stage::ProgramFailed ||
        session.idle) {
        return outcome_;
    }
    ToggleMonitoring(session, options, paths, pattern_, services);
    // A session still not idle after the toggle means the stop was refused. StopRefused passes the
    // guard above, so Stop can be called again.
    outcome_.stage = session.idle ? Stage::Stopped : Stage::StopRefused;
    return outcome_;
}

RunAndWatchOutcome& RunAndWatch::Whole(Session& session, const Options& options, const Paths& paths,
                                       const std::string& patternText, StoreServices& services,
                                       const ProgramCommand& command, const Settling& settling) {
    Start(session, options, paths, patternText, services, command);
    if (outcome_.stage != RunAndWatchOutcome::Stage::Waiting) return outcome_;
    WaitForProgram();
    Settle(settling);
    return Stop(session, options, paths, services);
}

}  // namespace tolmi
