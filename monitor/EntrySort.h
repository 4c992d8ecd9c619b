#pragma once

#include <vector>

#include "monitor/SnapshotEntries.h"

namespace tolmi {

// How a list of entries is sorted: through a table of their first name bytes, each entry
// then moved once straight to its place (quickest while the entries fit the caches, and 16
// bytes more an entry while it lasts), or byte by byte into buckets where they lie (no
// memory beyond a few tables, so a million entries are never copied, and on several
// threads). `Fitting` takes the table up to a quarter of a million entries.
enum class EntrySortWay { Fitting, ThroughTable, WhereTheyLie };

// Puts a snapshot's entries in strictly descending order of (name, host name) under the
// byte-wise ordering and drops any entry equal to another. Either way the names are sorted
// by their bytes (a radix sort), so that each entry is looked at and moved a few times
// instead of being compared some twenty times; only entries whose names agree in the bytes
// looked at are compared whole. Sorting where they lie, big buckets go to up to `threads`
// threads, the calling one included. The result is the same whatever the way and the
// number of threads.
void SortEntriesDescending(std::vector<SnapshotEntry>& entries, unsigned threads,
                           EntrySortWay way = EntrySortWay::Fitting);

}  // namespace tolmi
