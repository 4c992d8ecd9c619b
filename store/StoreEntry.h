#pragma once

#include <cstddef>
#include <optional>

#include "monitor/Session.h"
#include "store/StoreServices.h"

namespace tolmi {

// Where a report row meets the run store: the rows that show a change, undo it or keep it in
// the history all find their file's before-copy through here.

// The store, when it holds the run whose report the rows are.
const RunStore* StoreHoldingRun(const Session& session, const Paths& paths,
                                const StoreServices& services);

// The entry of the store's run that an updated or deleted report row stands for.
std::optional<std::size_t> StoreEntryOf(const Session& session, const Paths& paths,
                                        const StoreServices& services, std::size_t row);

}  // namespace tolmi
