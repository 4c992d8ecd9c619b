#pragma once

#include "monitor/Session.h"
#include "store/StoreEntry.h"
#include "store/StoreServices.h"

namespace tolmi {

// At a stop: finds the updated rows of Wine's registry files (system.reg, user.reg,
// userdef.reg) whose only changes are keys' stamps and "#time=" lines, read against the
// copies kept at the start (`entries`, the store's entry of each row), into
// `session.wineStampRows`.
void TagWineStampRows(Session& session, const RowEntries& entries, StoreServices& services);

}  // namespace tolmi
