#pragma once

#include "monitor/Services.h"
#include "platform/WineServer.h"
#include "store/RunStore.h"

namespace tolmi {

// The platform services and the run store, for the steps that keep a run, show its changes
// and undo it. The run's own steps take the platform services alone: they know nothing of
// where a run is kept.
struct StoreServices : Services {
    // Only the first copy of the program has one, and tests that need it.
    RunStore* store = nullptr;
    // The wineserver of Wine prefixes, asked before a registry file is put back; without one
    // (a front end that never restores one) nothing is asked.
    WineServer* wineServer = nullptr;
};

}  // namespace tolmi
