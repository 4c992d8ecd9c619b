#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/MainWindowModel.h"
#include "monitor/RunReport.h"
#include "store/StoreServices.h"
#include "store/RunContents.h"
#include "store/RunHistory.h"

namespace tolmi {

// The commands of the main window on the histories of runs: this copy's own, and the
// package manager's hook's, which is only ever read.

// Where a history comes from.
enum class HistorySource { Own, System };

// The history of `source`, reading its files through `files` (set here for the hook's
// store when it is null, kept by the caller as long as the history is used); null where there
// is none to read: a later copy has no run store and so no history of its own.
std::unique_ptr<RunHistory> HistoryFrom(HistorySource source, const MainWindowModel& model,
                                        StoreServices& services,
                                        std::shared_ptr<CompressedFiles>& files);

// Run `number` of the history of `source`, opened with its history; null with `why` (CP932)
// when it does not open (damaged, gone, no history).
std::shared_ptr<KeptRun> OpenKeptRun(HistorySource source, const MainWindowModel& model,
                                     StoreServices& services, std::uint32_t number, std::string* why);

// Looks whether the hook's store is there and can be read, for its menu item.
void LookAtSystemStore(MainWindowModel& model);

// Whether run `number` of the own history is the session's own last run, whose report the
// window shows (or has put aside) with today's undo.
bool IsOwnRun(const MainWindowModel& model, std::uint32_t number);

// Shows run `number` of the history of `source` in the main list, read only; the session's
// own run, when it is that run, as it is, with its undo. Only while idle. A run that does not
// open (damaged, gone) is told in a box and nothing changes; false then.
bool ShowHistoryRun(MainWindowModel& model, StoreServices& services, HistorySource source,
                    std::uint32_t number);
// Puts the session's own rows back in the list, if a kept run stands in their place.
void LeaveKeptRun(MainWindowModel& model);

// The report the window shows, with the contents of its rows, to export: the kept run's from
// its own copies; the session's last stopped run from the history's copies when the history
// has it, else from the run store's before-copies and the files now.
struct ShownReport {
    RunReport report;
    RowContentsOf contents;
    std::shared_ptr<const KeptRun> keptAlive;  // what `contents` reads from
};
std::optional<ShownReport> ShownReportOf(const MainWindowModel& model, StoreServices& services);

// Whether the window shows a stopped run's report that can be handed on.
bool HasReportToExport(const MainWindowModel& model);

}  // namespace tolmi
