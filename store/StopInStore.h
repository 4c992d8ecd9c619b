#pragma once

#include "monitor/PressProgress.h"
#include "monitor/RunReport.h"
#include "monitor/Session.h"
#include "store/StoreServices.h"

namespace tolmi {

// The store's part in the stop of a run whose start it holds (`session.store.holdsRun`, set
// in the first copy alone), once the stop's own steps are done: what the store adds to the
// report and keeps of the stop.

// The stop's last step, after its report, the start-up files' check and the log entry:
// tags the rows of Wine's registry files that changed only in their stamps, then records the
// stop, so that the next start asks nothing about this run, and keeps `report`, the stop's,
// in the history; the window kept painted through `progress` meanwhile. A program ended
// before this step leaves the run to be resumed rather than lost.
void KeepStopInStore(Session& session, RunReport report, const Paths& paths,
                     StoreServices& services, PressProgress& progress);

}  // namespace tolmi
