#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace tolmi {

// One matched file of a snapshot.
struct SnapshotEntry {
    std::string name;      // lower-cased CP932 name, without directory
    std::string time;      // "yy/mm/dd hh:nn:ss"
    std::string hostPath;  // the exact host file it came from (never shown)
};

// Entries in strictly descending order of (name, hostPath) under the byte-wise ordering
// (the empty text smallest). The listing position of entries[i] is i + 1. Two host files
// whose names differ only in case have the same `name` and are told apart by `hostPath`.
struct Snapshot {
    std::vector<SnapshotEntry> entries;
    std::vector<std::string> skipped;  // CP932: entries the search or time query could not read
    // Host paths of matching entries whose state is unknown, sorted: the merge reports no
    // change for them rather than a deletion or an addition that may not have happened.
    std::vector<std::string> unreadable;

    std::size_t count() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
};

// Byte-wise name ordering: first differing byte (0-255) decides, a proper prefix is smaller.
int CompareNames(std::string_view a, std::string_view b);

// Snapshot of the ordinary files matching `pattern` (already trimmed and lower-cased);
// `dirPart` is the pattern up to and including its last backslash. A search that cannot
// start gives an empty snapshot; a file whose time cannot be read is left out and named in
// `skipped`.
Snapshot TakeSnapshot(const FileSystem& fs, std::string_view pattern, std::string_view dirPart);

// The snapshot of a finished search: names lower-cased (control characters shown as "?"),
// times formatted, entries sorted.
Snapshot SnapshotOf(SearchResult found);

// Moves the working snapshot into the start snapshot (emptying the working one) and, in the
// same pass, appends the numbered listing row of every entry to `rows`. When given,
// `rowHostPaths` receives the host path of each appended row's file, in step with `rows`.
void KeepSnapshot(Snapshot& working, Snapshot& start, std::vector<std::string>& rows,
                  std::vector<std::string>* rowHostPaths = nullptr);

// "001)" TAB name TAB time for position 1; four or more digits are shown whole.
std::string ListingRow(std::size_t position, const SnapshotEntry& entry);

// Merges the stop snapshot with the start snapshot, appending "削除", "追加" and "更新"
// rows to `rows` in one combined descending order of name. Entries are matched by name and
// host path, so two files whose names differ only in case are never mistaken for each
// other. When given, `rowHostPaths` receives the host path of each row's file.
void CompareSnapshots(const Snapshot& stop, const Snapshot& start, std::vector<std::string>& rows,
                      std::vector<std::string>* rowHostPaths = nullptr);

}  // namespace tolmi
