#pragma once

#include <cstddef>
#include <optional>
#include <vector>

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

// The entry of every row of the session, in the rows' order; nullopt for a row that stands
// for none. Found once at a stop for the steps that each need many of them.
using RowEntries = std::vector<std::optional<std::size_t>>;
RowEntries StoreEntriesOf(const Session& session, const Paths& paths,
                          const StoreServices& services);

}  // namespace tolmi
