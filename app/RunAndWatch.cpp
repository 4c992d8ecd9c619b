#include "app/RunAndWatch.h"

#include <poll.h>

#include <thread>

#include "app/MonitoringRun.h"

namespace tolmi {

RunAndWatch::RunAndWatch(ProgramRunner& runner, WineServer& wineServer)
    : runner_(runner), wineServer_(wineServer) {}

RunAndWatchOutcome& RunAndWatch::Start(Session& session, const Press& press,
                                       const ProgramCommand& command) {
    if (!StartRun(session, press)) return outcome_;
    ProgramStart started = runner_.Start(command);
    if (!started.program) {
        // A run around a program that never ran has nothing to watch: it ends at once, so
        // that no run is left open behind a failure.
        outcome_.programError = started.error;
        press();
        outcome_.stage = RunAndWatchOutcome::Stage::ProgramFailed;
        return outcome_;
    }
    program_ = std::move(started.program);
    outcome_.stage = RunAndWatchOutcome::Stage::Waiting;
    return outcome_;
}

RunAndWatchOutcome& RunAndWatch::Start(Session& session, const Options& options,
                                       const Paths& paths, const std::string& patternText,
                                       StoreServices& services, const ProgramCommand& command) {
    pattern_ = patternText;
    return Start(
        session, [&] { ToggleMonitoring(session, options, paths, pattern_, services); }, command);
}

RunAndWatchOutcome& RunAndWatch::StartIdle(Session& session, const Options& options,
                                           const Paths& paths, const std::string& patternText,
                                           StoreServices& services) {
    pattern_ = patternText;
    if (StartRun(session,
                 [&] { ToggleMonitoring(session, options, paths, pattern_, services); })) {
        outcome_.stage = RunAndWatchOutcome::Stage::Waiting;
    }
    return outcome_;
}

bool RunAndWatch::StartRun(Session& session, const Press& press) {
    outcome_ = RunAndWatchOutcome{};
    program_.reset();
    if (!session.idle) return false;
    press();
    return !session.idle;  // nothing matched: no run, no program
}

RunAndWatchOutcome& RunAndWatch::WaitForProgram(const WaitStopper* stopper) {
    if (outcome_.stage != RunAndWatchOutcome::Stage::Waiting || !program_) return outcome_;
    const ProgramWait waited = program_->Wait(std::nullopt, stopper);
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
        if (stopper != nullptr && stopper->fd() >= 0) {
            pollfd p{stopper->fd(), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(settling.time.count()));
        } else {
            std::this_thread::sleep_for(settling.time);
        }
    }
    // A settling given up leaves the disk unsettled: the stop is the user's, as after a
    // given-up wait for the program.
    outcome_.stage = stopper != nullptr && stopper->stopped() ? RunAndWatchOutcome::Stage::WaitGivenUp
                                                              : RunAndWatchOutcome::Stage::Settled;
    return outcome_;
}

RunAndWatchOutcome& RunAndWatch::Stop(Session& session, const Press& press) {
    using Stage = RunAndWatchOutcome::Stage;
    if (outcome_.stage == Stage::NotStarted || outcome_.stage == Stage::ProgramFailed ||
        session.idle) {
        return outcome_;
    }
    press();
    outcome_.stage = session.idle ? Stage::Stopped : Stage::StopRefused;
    return outcome_;
}

RunAndWatchOutcome& RunAndWatch::Stop(Session& session, const Options& options,
                                      const Paths& paths, StoreServices& services) {
    return Stop(session, [&] { ToggleMonitoring(session, options, paths, pattern_, services); });
}

RunAndWatchOutcome& RunAndWatch::Whole(Session& session, const Options& options,
                                       const Paths& paths, const std::string& patternText,
                                       StoreServices& services, const ProgramCommand& command,
                                       const Settling& settling) {
    Start(session, options, paths, patternText, services, command);
    if (outcome_.stage != RunAndWatchOutcome::Stage::Waiting) return outcome_;
    WaitForProgram();
    Settle(settling);
    return Stop(session, options, paths, services);
}

}  // namespace tolmi
