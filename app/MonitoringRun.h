#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "monitor/Session.h"
#include "store/StoreServices.h"

namespace tolmi {

// The whole start or stop of a run, choosing by the session's idle flag: the snapshot of
// `patternText`, then at a start the listing, the start-up files' backups and the run kept
// in the store, at a stop the report, the start-up files' check, the log entry and the stop
// recorded in the store. `starting` is called as a start begins, before anything of it is
// shown.
void ToggleMonitoring(Session& session, const Options& options, const Paths& paths,
                      const std::string& patternText, StoreServices& services,
                      const std::function<void()>& starting = {});

}  // namespace tolmi
