#pragma once

#include <cstdint>
#include <string>

#include "monitor/Snapshot.h"

namespace tolmi {

// One file of the start snapshot as the run store keeps it: what a resumed run needs to
// list it again and to compare it at the stop, with its time as a number rather than text.
struct StoredEntry {
    std::string name;          // CP932, lower-cased, as the listing shows it
    std::string hostPath;      // the exact host file (UTF-8)
    std::int64_t mtime = 0;    // seconds since the epoch
    std::int32_t mtimeNs = 0;  // nanoseconds, 0 when not known
    bool exactName = true;     // false: `name` holds substitutes for the host name
    std::uint64_t device = 0;  // which host file it was (0 and 0: not known)
    std::uint64_t inode = 0;

    bool operator==(const StoredEntry&) const = default;

    // The two places where the snapshot's own entry is turned into this record and back;
    // nothing else in the store depends on how a snapshot holds its entries.
    static StoredEntry From(const Snapshot& snapshot, const SnapshotEntry& entry,
                            std::int32_t mtimeNs = 0);
    // The entry, its host name the last part of `hostPath`: it belongs in a snapshot whose
    // host directory is HostDirectory().
    SnapshotEntry ToSnapshotEntry() const;
    std::string HostDirectory() const;
};

}  // namespace tolmi
