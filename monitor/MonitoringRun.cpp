#include "monitor/MonitoringRun.h"

#include <string>
#include <string_view>

#include "monitor/MonitorLog.h"
#include "monitor/PressProgress.h"
#include "monitor/RunStoreSteps.h"
#include "monitor/Snapshot.h"
#include "monitor/StoreMessages.h"
#include "monitor/SystemFiles.h"
#include "monitor/Texts.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

// A search that stopped part-way, as a line of the box that names what was not read.
std::string ReadFailure(const std::string& pattern, const std::string& why) {
    return "(" + pattern + "): " + why;
}

void ShowMessageInsteadOfList(MainWindowModel& model, const std::string& message) {
    model.lstStatusVisible = false;
    model.lblMessageCaption = message;
    model.lblMessageVisible = true;
}

// Everything here reads the model afresh: a press handled during the yield of a start has
// run a whole stop by the time the outer call gets here.
void FinalSteps(MainWindowModel& model, Services& services) {
    model.icon = model.imgOnOff;
    services.pointer.SetHourglass(false);
    ReportSkippedEntries(model, services);
}

void StartSteps(MainWindowModel& model, Services& services, PressProgress& progress) {
    if (model.mnuIcon.checked) model.windowState = WindowState::Minimized;
    KeepSnapshot(model.working, model.start, model.lstStatusRows);
    ShowRunning(model);
    model.startTime = RunTimeText(services.clock.Now());
    BackupSystemFiles(model, services);
    KeepRunInStore(model, services, progress);
    // Every change of the start is complete before pending events run.
    services.yield.DoEvents();
}

void StopSteps(MainWindowModel& model, Services& services, PressProgress& progress) {
    CompareSnapshots(model.working, model.start, model.lstStatusRows,
                     StoredContentCheck(model, services));
    if (!model.lstStatusRows.empty()) {
        model.mnuClip.enabled = true;
    } else {
        ShowMessageInsteadOfList(model, T().noChanges);
    }
    model.idle = true;
    model.caption = T().title;
    model.imgOnOff = Picture::Idle;
    model.cmdOnOffCaption = T().cmdStart;
    model.lblFileEnabled = true;
    model.cboSchDirEnabled = true;
    model.stopTime = RunTimeText(services.clock.Now());
    if (!model.closing) CheckSystemFiles(model, services);
    if (model.mnuLog.checked) AppendLogEntry(model, services);
    // Only now has the stop done all it has to: a program ended while a start-up file is
    // still asked about, or before the log entry is written, leaves the run to be resumed
    // rather than lost.
    MarkRunStopped(model, services, progress);
}

}  // namespace

void ToggleMonitoring(MainWindowModel& model, Services& services) {
    model.lstStatusVisible = true;
    model.lblMessageVisible = false;
    model.mnuClip.enabled = false;
    model.mnuUndoAll.enabled = false;
    model.cmdDelEnabled = false;
    services.pointer.SetHourglass(true);

    // Only trailing blanks go: a leading blank is part of what was typed, and a host name
    // may begin with one.
    model.pattern = text::Lower(text::TrimRight(model.cboSchDirText));
    // Split where the search itself splits the pattern, so that the deletion question names
    // the file that is deleted; a bare drive ("a:*.ini") keeps its "a:", so that what is done
    // later with a listed name stays on that drive.
    model.dirPart = std::string(FileSystem::DirectoryPartOf(model.pattern));

    // The last stop's snapshot goes before the next one is read, so that two are never
    // held besides the start snapshot.
    model.working = Snapshot{};
    PressProgress progress(model, services);
    model.working = TakeSnapshot(services.fs, model.pattern, model.dirPart,
                                 [&progress](std::size_t files) { progress.Read(files); });
    progress.Done();
    model.skipped = model.working.skipped;
    const Snapshot& found = model.working;
    // A stop that read the whole directory and found nothing has seen every file go: it
    // ends the run like any other stop. Only a stop that could not read the directory
    // leaves the run going, since nothing it did not see may be reported deleted.
    const bool stopsWithAllGone = !model.idle && found.complete;
    if (found.empty() && !stopsWithAllGone) {
        // Neither starts nor ends a run; the rows stay, hidden.
        ShowMessageInsteadOfList(model, T().noFiles);
        if (!model.idle) {
            services.messageBox.Show(CannotStopMessage(model), mb::kOk + mb::kIconExclamation);
        } else if (found.started && !found.complete) {
            model.skipped.push_back(ReadFailure(model.pattern, found.failure));
        }
        FinalSteps(model, services);
        return;
    }
    if (!found.complete) model.skipped.push_back(ReadFailure(model.pattern, found.failure));

    model.lstStatusRows.clear();
    model.selectedRowIndex = -1;
    model.selectedRowText.clear();

    if (model.idle) {
        StartSteps(model, services, progress);
    } else {
        StopSteps(model, services, progress);
    }
    FinalSteps(model, services);
}

std::string CannotStopMessage(const MainWindowModel& model) {
    return T().cannotStop + "\n" + model.pattern + "\n" + model.working.failure;
}

std::string SkippedEntriesMessage(const std::vector<std::string>& skipped, std::size_t shown) {
    return T().skippedEntries + store_messages::Listed(skipped, shown);
}

void ReportSkippedEntries(const MainWindowModel& model, Services& services) {
    if (model.skipped.empty()) return;
    services.messageBox.Show(SkippedEntriesMessage(model.skipped), mb::kIconExclamation);
}

void ShowRunning(MainWindowModel& model) {
    model.idle = false;
    model.caption = T().titleRunning + model.pattern;
    model.imgOnOff = Picture::Monitoring;
    model.cmdOnOffCaption = T().cmdStop;
    model.lblFileEnabled = false;
    model.cboSchDirEnabled = false;
    AddSearchPattern(model);
}

void AddSearchPattern(MainWindowModel& model) {
    const std::string wanted = text::TrimRight(model.pattern);
    for (const std::string& item : model.cboSchDirItems) {
        if (text::TrimRight(item) == wanted) return;
    }
    model.cboSchDirItems.push_back(model.pattern);
}

}  // namespace tolmi
