#pragma once

#include <Qt>

namespace tolmi {

// What a model of the diff window's views says of a row beyond its cells, so that the
// window's keys work alike on every view it shows (see DiffNavigator).
enum DiffRole : int {
    // bool: the row is part of a change; consecutive such rows are one change.
    DiffChangedRole = Qt::UserRole + 1,
    // QString: the row's text as Ctrl+C copies it.
    DiffCopyTextRole,
};

}  // namespace tolmi
