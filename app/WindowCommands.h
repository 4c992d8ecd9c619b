#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/MainWindowModel.h"
#include "app/WindowView.h"
#include "monitor/Services.h"
#include "store/StoreServices.h"

namespace tolmi {

// The commands of the main window, on its model; the widgets call one of these and then
// show the model's view again.

// A press of the start/stop button: the session's start or stop (see MonitoringRun.h); a
// start also minimises the window when the user asked for that, and adds its pattern to the
// drop-down list.
void ToggleMonitoring(MainWindowModel& model, StoreServices& services);

// Adds `pattern` at the end of the drop-down list unless an equal entry is there.
void AddSearchPattern(std::vector<std::string>& patterns, const std::string& pattern);

// The user selected row `index` of the list (-1: no row).
void SelectRow(MainWindowModel& model, int index);

// Asks, then deletes the file of the selected added row and marks the row.
void DeleteAddedFile(MainWindowModel& model, Services& services);

// The start time during a run, the last stop time while idle (nothing before any stop).
void TimeReport(const MainWindowModel& model, Services& services);

// Reverses the option a menu item ticks; a greyed item cannot be ticked.
void ToggleTick(MainWindowModel& model, Tick tick);

// Every row followed by CR LF, onto the clipboard.
void CopyToClipboard(const MainWindowModel& model, Services& services);

// The row commands of the run store on the window's report (see store/RunUndo.h).
void UndoRun(MainWindowModel& model, StoreServices& services);
bool UndoRow(MainWindowModel& model, StoreServices& services, std::size_t row);
void OpenRowInEditor(const MainWindowModel& model, StoreServices& services, std::size_t row,
                     std::uint64_t line);

// 監視を保留して終了: true when the window is to close now, leaving the run open.
bool SuspendRun(MainWindowModel& model);

void HelpContents(Services& services);
// The help's topic on the first steps on this host: what a pattern's drive leads to.
inline constexpr unsigned long kFirstUseTopic = 2;
void HelpFirstUse(Services& services);
void AboutMessage(Services& services);

}  // namespace tolmi
