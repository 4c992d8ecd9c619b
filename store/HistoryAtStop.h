#pragma once

#include "monitor/PressProgress.h"
#include "monitor/RunReport.h"
#include "monitor/Session.h"
#include "store/StoreEntry.h"
#include "store/StoreServices.h"

namespace tolmi {

// At a stop the store recorded: a copy of the run for the history, `report` with the
// before-copies the run store holds of its rows (`entries`, the store's entry of each
// row), the oldest runs past the limits dropped;
// the window kept painted through `progress` meanwhile. A history that cannot be written is
// told once, and the stop stands.
void KeepRunInHistory(Session& session, const RowEntries& entries, RunReport report,
                      const Paths& paths, StoreServices& services, PressProgress& progress);

}  // namespace tolmi
