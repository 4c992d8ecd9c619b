#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "monitor/Services.h"
#include "monitor/Session.h"

namespace tolmi {

// The whole start or stop of a run, choosing by the session's idle flag: the snapshot of
// `patternText`, then at a start the listing, the start-up files' backups and the run kept
// in the store, at a stop the report, the start-up files' check, the log entry and the stop
// recorded in the store. `starting` is called as a start begins, before anything of it is
// shown.
void ToggleMonitoring(Session& session, const Options& options, const Paths& paths,
                      const std::string& patternText, Services& services,
                      const std::function<void()>& starting = {});

// Tells the user which entries the last snapshot could not read (a box, only when some
// were skipped), so that a file left out is never silently reported as deleted or added.
void ReportSkippedEntries(const Session& session, Services& services);

// The text of that box: at most `shown` entries, then how many more.
std::string SkippedEntriesMessage(const std::vector<std::string>& skipped, std::size_t shown = 10);

}  // namespace tolmi
