#include "app/InstallerRun.h"

#include <utility>

#include "app/InstallerView.h"
#include "app/WindowCommands.h"
#include "monitor/Texts.h"
#include "platform/ChosenProgramCommand.h"

namespace tolmi {

namespace {

// The window's own press: the run starts and stops as the start/stop button makes it.
RunAndWatch::Press PressOf(MainWindowModel& model, StoreServices& services) {
    return [&model, &services] { ToggleMonitoring(model, services); };
}

void CannotRun(Services& services, const std::string& why) {
    services.messageBox.Show(T().installerCannotRun + "\n" + why, mb::kIconExclamation);
}

}  // namespace

InstallerRun::InstallerRun(ProgramRunner& runner, WineServer& wineServer,
                           std::function<void()> wake)
    : step_(runner, wineServer), wake_(std::move(wake)) {}

InstallerRun::~InstallerRun() {
    // The waiting thread uses the step: it ends before the step does.
    wait_.reset();
}

void InstallerRun::Start(MainWindowModel& model, StoreServices& services,
                         const std::string& hostFile, const std::string& arguments) {
    if (!RunInstallerEnabled(model)) return;
    // A wait whose run the button has stopped since is over: its program runs on alone.
    wait_.reset();
    model.installer = InstallerRunState{};

    const WinePrefix* tablePrefix = services.fs.Drives().winePrefix();
    const WinePrefix prefix = tablePrefix != nullptr ? *tablePrefix : WinePrefix::FromEnvironment();
    const ChosenProgramCommand chosen = CommandForChosenFile(hostFile, arguments, prefix);
    if (!chosen.command) {
        CannotRun(services, chosen.error);
        return;
    }
    // Wine writes the registry files of the prefix only when its wineserver ends.
    Settling settling;
    if (chosen.throughWine) settling.prefix = prefix;

    const RunAndWatchOutcome& started =
        step_.Start(model.session, PressOf(model, services), *chosen.command);
    if (started.stage == RunAndWatchOutcome::Stage::ProgramFailed) {
        CannotRun(services, started.programError);
        return;
    }
    if (started.stage != RunAndWatchOutcome::Stage::Waiting) return;
    model.installer.waiting = true;
    model.installer.runRows = model.session.rows.RowsGeneration();
    wait_ = std::make_unique<RunAndWatchWait>(step_, std::move(settling), wake_);
}

void InstallerRun::GiveUpWaiting(MainWindowModel& model) {
    if (!wait_ || !InstallerWaitShown(model)) return;
    wait_->GiveUp();
    model.installer.waiting = false;
    model.installer.gaveUp = true;
    model.installer.shownRows = model.installer.runRows;
}

InstallerRun::Finished InstallerRun::Finish(MainWindowModel& model, StoreServices& services) {
    if (!wait_ || !wait_->Over()) return Finished::Nothing;
    if (model.session.busy) return Finished::Later;
    wait_->Join();
    const bool gaveUp = wait_->GivenUp();
    wait_.reset();

    InstallerRunState& installer = model.installer;
    const RunAndWatchOutcome& outcome = step_.Outcome();
    const bool sameRun =
        !model.session.idle && model.session.rows.RowsGeneration() == installer.runRows;
    installer.waiting = false;
    installer.end = outcome.programEnd;
    if (gaveUp || outcome.stage != RunAndWatchOutcome::Stage::Settled) return Finished::Done;
    if (!sameRun) {
        // The button stopped the run while the program ran: its end belongs to no rows.
        installer.shownRows = 0;
        return Finished::Done;
    }
    installer.unsettled = outcome.settled && *outcome.settled != WineServerWait::Ended;
    step_.Stop(model.session, PressOf(model, services));
    installer.shownRows = model.session.rows.RowsGeneration();
    return Finished::Done;
}

}  // namespace tolmi
