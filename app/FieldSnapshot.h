#pragma once

#include <optional>
#include <string>
#include <vector>

#include "monitor/PressProgress.h"
#include "monitor/Services.h"
#include "monitor/Session.h"
#include "monitor/Snapshot.h"
#include "tree/PatternField.h"
#include "tree/TreeWalk.h"

namespace tolmi {

// What a field matches now, read the one way every front end reads it: a flat pattern's one
// directory, or a tree walked below its includes' bases with the built-in excludes, the
// user's exclude.txt in the program directory and the field's own excludes. `pattern` is
// the field as a run keeps it (trimmed on the right, lower-cased), `tree` its parse when it
// is a tree; each exclude that took a file out goes to `excluded`.
Snapshot SnapshotOfField(const std::string& pattern, const std::optional<PatternField>& tree,
                         const Paths& paths, Services& services, PressProgress& progress,
                         std::vector<ExcludedEntry>& excluded);

}  // namespace tolmi
