#pragma once

#include <vector>

#include "monitor/SnapshotEntries.h"

namespace tolmi {

// Puts a snapshot's entries in strictly descending order of (name, host name) under the
// byte-wise ordering, where they lie, and drops any entry equal to another. The names are
// sorted byte by byte into buckets (a radix sort), so that each entry is looked at and
// moved a few times instead of being compared some twenty times; only entries whose names
// agree up to their last bytes are compared whole. Big buckets are sorted on up to
// `threads` threads, the calling one included; the result is the same whatever their
// number. No memory beyond a few tables is taken, so a million entries are never copied.
void SortEntriesDescending(std::vector<SnapshotEntry>& entries, unsigned threads);

}  // namespace tolmi
