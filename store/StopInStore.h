#pragma once

#include "monitor/PressProgress.h"
#include "monitor/Report.h"
#include "monitor/Session.h"
#include "store/StoreServices.h"

namespace tolmi {

// The store's part in the stop of a run whose start it holds (`session.store.holdsRun`, set
// in the first copy alone): the question the comparison asks of the copies kept at the
// start, and, once the stop's own steps are done, what the store adds to the report and
// keeps of the stop.

// 内容も比較: whether a file whose time did not change differs from the copy kept at the
// start. Empty (time alone decides) when the option is off or the store holds no copies of
// this run; a file without a copy, or that cannot be read now, is judged by its time alone.
ContentCheck StoredContentCheck(const Session& session, const Options& options,
                                StoreServices& services);

// The stop's last step, after its report, the start-up files' check and the log entry:
// tags the rows of Wine's registry files that changed only in their stamps, then records the
// stop, so that the next start asks nothing about this run; the window kept painted through
// `progress` meanwhile. A program ended before this step leaves the run to be resumed
// rather than lost.
void KeepStopInStore(Session& session, const Paths& paths, StoreServices& services,
                     PressProgress& progress);

}  // namespace tolmi
