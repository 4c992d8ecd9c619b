#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "monitor/Session.h"
#include "store/StoreServices.h"

namespace tolmi {

// The contents of a report row's file at either end of its run, as far as they are at hand.
struct RowContents {
    std::optional<std::string> before;  // the copy kept at the start, checked
    std::optional<std::string> after;   // the file at the stop
};

// The contents of the row with this index in the report.
using RowContentsOf = std::function<RowContents(std::size_t row)>;

// For the session's stopped run: the before-copies of the run store, and the files as they
// are now (the stop's own state until the file is changed again). The session, the paths
// and the services must outlive the function. A row without a copy, or a file that cannot
// be read, has no content on that side; nothing larger than the diff's limit is read.
RowContentsOf StoredRowContents(const Session& session, const Paths& paths,
                                StoreServices& services);

}  // namespace tolmi
