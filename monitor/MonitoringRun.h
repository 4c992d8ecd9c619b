#pragma once

#include "monitor/MainWindowModel.h"
#include "monitor/Services.h"

namespace tolmi {

// Starts or stops a monitoring run on the model, choosing by the idle flag.
void ToggleMonitoring(MainWindowModel& model, Services& services);

// Adds the search pattern at the end of the drop-down list unless an equal entry is there.
void AddSearchPattern(MainWindowModel& model);

}  // namespace tolmi
