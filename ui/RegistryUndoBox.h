#pragma once

#include <cstddef>
#include <vector>

#include "store/StoreServices.h"
#include "monitor/Session.h"

class QWidget;

namespace tolmi {

// Before a restore that would put back a Wine registry file: when the wineserver of its
// prefix runs, the box says so and offers to wait for it to end or to end it (or to leave
// the file as it is). true when the restore may go on: no such file, no server, or the
// server gone once waited for or ended.
bool MayRestoreRegistry(QWidget* parent, const Session& session, StoreServices& services,
                        const std::vector<std::size_t>& rows);

}  // namespace tolmi
