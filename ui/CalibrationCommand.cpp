/*
 * Runs one calibration from start to end, with the user's part in it. Run picks the action, from
 * Wine when the drives stand on a prefix and otherwise from an idle time the user types, then
 * starts the calibration and waits for it in a modal window. The wait is on a second thread, so
 * the window keeps answering and can stop it. Finish then turns the run into a result, which ends
 * in a message or in a dialog whose ticked candidates are saved.
 */
#include "ui/CalibrationCommand.h"

#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

#include "app/Calibration.h"
#include "app/CalibrationExcludes.h"
#include "monitor/Texts.h"
#include "platform/HostCompressedFiles.h"
#include "platform/HostProgramRunner.h"
#include "platform/HostWineServer.h"
#include "platform/WaitStopper.h"
#include "platform/qt/QtText.h"
#include "ui/CalibrationDialog.h"

namespace tolmi {

namespace {

// Seconds, as Run hands the number to std::chrono::seconds; the longest wait is thus one hour.
constexpr int kIdleDefault = 10;
constexpr int kIdleMost = 3600;

// The idle time the user chooses; 0 when the user cancels.
int AskIdleSeconds(QWidget* parent) {
    const Texts& t = T();
    QInputDialog ask(parent);
    ask.setObjectName(QStringLiteral("CalibrationSeconds"));
    ask.setWindowTitle(FromCp932(t.calibrateTitle));
    ask.setLabelText(FromCp932(t.calibrateIdlePrompt));
    ask.setInputMode(QInputDialog::IntInput);
    // The lower bound of 1 keeps 0 free to mean that the user cancelled; Run relies on that.
    ask.setIntRange(1, kIdleMost);
    ask.setIntValue(kIdleDefault);
    ask.setOkButtonText(FromCp932(t.editOk));
    ask.setCancelButtonText(FromCp932(t.editCancel));
    return ask.exec() == QDialog::Accepted ? ask.intValue() : 0;
}

// Waits on a thread of its own for the calibration's action, while a modal window says
// what is waited for and offers to stop; closing that window stops too.
void WaitInWindow(Calibration& calibration, bool wine, QWidget* parent) {
    const Texts& t = T();
    QDialog window(parent);
    window.setObjectName(QStringLiteral("CalibrationWait"));
    window.setWindowTitle(FromCp932(t.calibrateTitle));
    auto* what = new QLabel(FromCp932(wine ? t.calibrateWaitingWine : t.calibrateWaitingIdle),
                            &window);
    what->setObjectName(QStringLiteral("lblWaiting"));
    auto* stop = new QPushButton(FromCp932(t.calibrateStopWaiting), &window);
    stop->setObjectName(QStringLiteral("cmdStopWaiting"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(what);
    layout->addWidget(stop, 0, Qt::AlignRight);

    // The waiter thread holds references to the stopper and the calibration, so both must live
    // until the join at the end of this function.
    WaitStopper stopper;
    QObject::connect(stop, &QPushButton::clicked, &window, &QDialog::reject);
    QPointer<QDialog> shown(&window);
    std::thread waiter([&calibration, &stopper, shown] {
        calibration.Wait(&stopper);
        // Widgets may be touched only on their own thread, so the waiter queues the accept for the
        // window's event loop. If the user has stopped in the meantime, the call may still be
        // queued when the window is destroyed, and Qt then drops it with its receiver.
        QMetaObject::invokeMethod(
            shown, [shown] { if (shown) shown->accept(); }, Qt::QueuedConnection);
    });
    // Accepted means that the wait ended by itself. The button and closing the window both give
    // Rejected, and the stop must come before the join, or the join would block the interface for
    // the rest of the wait.
    if (window.exec() != QDialog::Accepted) stopper.Stop();
    // Every wait of the calibration ends at once once stopped.
    waiter.join();
}

}  // namespace

CalibrationCommand::CalibrationCommand(MainWindowModel& model, Services& services,
                                       QWidget* parent)
    : model_(model), services_(services), parent_(parent) {}

void CalibrationCommand::Run() {
    const Texts& t = T();
    // No action from the drives means that there is no Wine prefix to use, and the user's idle
    // time takes its place.
    std::optional<CalibrationAction> action = WineCalibration(services_.fs.Drives());
    if (!action) {
        const int seconds = AskIdleSeconds(parent_);
        if (seconds == 0) return;
        action = IdleCalibration(std::chrono::seconds(seconds));
    }
    HostProgramRunner runner;
    HostWineServer wineServer(runner);
    HostCompressedFiles files;
    Calibration calibration(runner, wineServer);
    if (calibration.Start(model_, services_, *action)) {
        WaitInWindow(calibration, action->noOp.has_value(), parent_);
    }
    // Finish is called even when Start failed or the wait was stopped: the result's end tells
    // these cases apart, and a failed start is reported there as NotStarted.
    const CalibrationResult result = calibration.Finish(files);
    const auto say = [&](const std::string& what, int icon) {
        services_.messageBox.Show(what, mb::kOk + icon, t.calibrateTitle);
    };
    switch (result.end) {
        case CalibrationResult::End::NotStarted:
            return;  // the field's own box has said why
        case CalibrationResult::End::NoFiles:
            return say(t.noFiles + "\n" + calibration.session().pattern, mb::kIconExclamation);
        case CalibrationResult::End::ProgramFailed:
            return say(t.calibrateProgramFailed + "\n" + result.programError,
                       mb::kIconExclamation);
        case CalibrationResult::End::GivenUp:
            return say(t.calibrateGivenUp, 0);
        case CalibrationResult::End::StopRefused:
            return say(t.calibrateStopRefused, mb::kIconExclamation);
        case CalibrationResult::End::Done:
            break;
    }
    // A report that could not be written does not end the command; the candidates are still
    // offered.
    if (!result.reportError.empty()) say(t.calibrateReportFailed + result.reportError, mb::kIconExclamation);
    if (result.candidates.empty()) return say(t.calibrateNoChanges, 0);
    CalibrationDialog confirm(result.candidates, result.scope, parent_);
    if (confirm.exec() != QDialog::Accepted) return;
    std::string error;
    // The whole list is handed over, unticked candidates included, with the user's choice in each
    // one's `ticked`.
    if (!SaveCalibrationExcludes(result.excludeFile, result.scope, confirm.Candidates(), files,
                                 &error)) {
        say(t.calibrateSaveFailed + "\n" + error, mb::kIconExclamation);
    }
}

}  // namespace tolmi
