/*
 * Turns the main window's commands into changes of its model and calls on the services. Commands
 * on a whole run or an undo unpack the model and hand its session and paths to the overloads that
 * do the work. Deleting and ticking first ask ViewOf whether their control is enabled, so the rule
 * that greys a control also guards its command. A selection is stored with the generation of the
 * rows it was made on, and SelectedRow checks both when it is read.
 */
#include "app/WindowCommands.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include "app/MonitoringRun.h"
#include "monitor/Texts.h"
#include "platform/Text.h"
#include "store/RunStoreSteps.h"
#include "store/RunUndo.h"

namespace tolmi {

void ToggleMonitoring(MainWindowModel& model, StoreServices& services) {
    // A run the command line opened and the window left alone is offered again; taken
    // over, it is this press's run, shown as a start leaves it.
    if (OfferCommandLineRun(model.session, model.paths, services, [&model] {
            // The field may hold other text by now, so it takes the run's own pattern. Unlike the
            // start below, this path does not minimise the window.
            model.input.patternText = model.session.pattern;
            AddSearchPattern(model.input.patterns, model.session.pattern);
        })) {
        // Going on would toggle the run just taken over with the same press.
        return;
    }
    ToggleMonitoring(model.session, model.options, model.paths, model.input.patternText, services,
                     [&model] {
                         if (model.options.minimizeWhileRunning)
                             model.frame.windowState = WindowState::Minimized;
                         AddSearchPattern(model.input.patterns, model.session.pattern);
                     });
}

void AddSearchPattern(std::vector<std::string>& patterns, const std::string& pattern) {
    // Trailing blanks do not count but case does: "c:\a " matches "c:\a", while "C:\A" becomes a
    // second entry.
    const std::string wanted = text::TrimRight(pattern);
    for (const std::string& item : patterns) {
        if (text::TrimRight(item) == wanted) return;
    }
    patterns.push_back(pattern);
}

void SelectRow(MainWindowModel& model, int index) {
    const StatusRows& rows = model.session.rows;
    const bool valid = index >= 0 && static_cast<std::size_t>(index) < rows.size();
    model.input.selectedRow = valid ? index : -1;
    // Once the rows get another generation, SelectedRow answers -1, so an old index cannot pick a
    // row of a new list.
    model.input.selectedRows = rows.RowsGeneration();
}

void DeleteAddedFile(MainWindowModel& model, Services& services) {
    // Enabled implies a selected, unmarked added row, so SelectedRow is not -1 and the cast below
    // holds.
    if (!ViewOf(model).cmdDelEnabled) return;
    const auto row = static_cast<std::size_t>(SelectedRow(model));
    StatusRows& rows = model.session.rows;
    const std::string path = model.session.dirPart + rows.Name(row);
    int answer = services.messageBox.Show(
        T().confirmDelete + "\n" + path, mb::kOkCancel | mb::kIconExclamation | mb::kDefaultButton2,
        T().confirmDeleteTitle);
    if (answer != mb::kIdOk) return;

    // Each row keeps the host file it was built from; two rows may show one name
    // (Setup.ini and setup.ini), so the name alone never decides.
    std::string error;
    // In a tree, a directory on the way that became a link would lead to another file.
    const bool throughLink = model.session.start.LinkOnTheWay(rows.HostPath(row));
    if (throughLink) error = T().undoRefusedLink;
    // With a link on the way the deletion is not even tried, and the error keeps the link's text.
    if (throughLink || !FileSystem::DeleteHostFile(rows.HostPath(row), &error)) {
        services.messageBox.Show(T().deleteFailed + "\n" + path + "\n" + error,
                                 mb::kIconExclamation);
        return;
    }

    // A marked row no longer enables the delete button or counts as a row to undo.
    rows.Mark(row);
}

void TimeReport(const MainWindowModel& model, Services& services) {
    const Session& session = model.session;
    if (session.idle) {
        if (session.stopTime.empty()) return;
        services.messageBox.Show(T().lastStopWas + "\n" + session.stopTime + T().wasSuffix, mb::kOk,
                                 T().reportTitle);
    } else {
        services.messageBox.Show(T().startWas + "\n" + session.startTime + T().isSuffix, mb::kOk,
                                 T().reportTitle);
    }
}

void ToggleTick(MainWindowModel& model, Tick tick) {
    if (!ViewOf(model).ticks[static_cast<std::size_t>(tick)].enabled) return;
    // A reference into the model's options, so the flip below lands there.
    bool& ticked = TickedOption(model.options, tick);
    ticked = !ticked;
}

void CopyToClipboard(const MainWindowModel& model, Services& services) {
    const StatusRows& rows = model.session.rows;
    std::string all;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        all += rows.Text(i);
        all += "\r\n";
    }
    services.clipboard.SetText(all);
}

void UndoRun(MainWindowModel& model, StoreServices& services) {
    UndoRun(model.session, model.paths, services);
}

bool UndoRow(MainWindowModel& model, StoreServices& services, std::size_t row) {
    return UndoRow(model.session, model.paths, services, row);
}

void OpenRowInEditor(const MainWindowModel& model, StoreServices& services, std::size_t row,
                     std::uint64_t line) {
    OpenRowInEditor(model.session, model.paths, services, row, line);
}

bool SuspendRun(MainWindowModel& model) {
    // ClosingStep reads the flag returned here and, when it is set, skips the stop.
    SuspendRun(model.session);
    return model.session.store.suspending;
}

void HelpContents(Services& services) {
    services.help.WinHelp(HelpViewer::HELP_INDEX, 0);
}

void HelpFirstUse(Services& services) {
    services.help.WinHelp(HelpViewer::HELP_CONTEXT, kFirstUseTopic);
}

void AboutMessage(Services& services) {
    services.messageBox.Show(T().aboutText, mb::kOk, T().aboutTitle);
}

}  // namespace tolmi
