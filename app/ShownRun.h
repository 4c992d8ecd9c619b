#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "monitor/Session.h"
#include "monitor/StatusRows.h"
#include "platform/CompressedFiles.h"
#include "platform/SystemStore.h"
#include "store/RunHistory.h"
#include "tree/TreeWalk.h"

namespace tolmi {

// A run of a history, opened, with the history it came from (whose copies its contents are
// read from) kept alive beside it.
struct KeptRun {
    std::shared_ptr<CompressedFiles> ownFiles;  // for a history read without the run store
    std::unique_ptr<RunHistory> history;
    HistoryOpen opened;
    bool systemStore = false;  // the hook's store: read only

    RowContentsOf Contents() const { return history->Contents(opened); }
};

// What the main window shows of the histories: a kept run in place of the session's own
// report, read only, and the session's own rows put aside meanwhile.
struct ShownRun {
    std::shared_ptr<const KeptRun> kept;  // null: the list shows the session's own rows

    // The session's own, given back when the user leaves the kept run.
    StatusRows ownRows;
    Notice ownNotice = Notice::None;
    std::string ownStartTime, ownStopTime;
    std::vector<std::size_t> ownWineStampRows;
    std::vector<ExcludedEntry> ownExcluded;

    // The hook's store, and whether the window may read it (looked at as the menu opens).
    std::string systemStoreDir = kSystemStoreDir;
    bool systemStoreReadable = false;

    bool Kept() const { return kept != nullptr; }
};

}  // namespace tolmi
