#pragma once

#include "monitor/Snapshot.h"
#include "platform/LinkScope.h"

namespace tolmi {

// The trees a snapshot's run watches, for telling which of its links lead out of them: the
// bases of a whole-tree run; none for a one-directory run, whose links to files are its
// files as they always were.
LinkScope LinkScopeOf(const Snapshot& snapshot);

}  // namespace tolmi
