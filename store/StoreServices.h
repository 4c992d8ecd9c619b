#pragma once

#include "monitor/Services.h"
#include "store/RunStore.h"

namespace tolmi {

// The platform services and the run store, for the steps that keep a run, show its changes
// and undo it. The run's own steps take the platform services alone: they know nothing of
// where a run is kept.
struct StoreServices : Services {
    // Only the first copy of the program has one, and tests that need it.
    RunStore* store = nullptr;
};

}  // namespace tolmi
