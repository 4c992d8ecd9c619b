#include "monitor/StoredEntry.h"

#include "platform/TimeText.h"

namespace tolmi {

StoredEntry StoredEntry::From(const SnapshotEntry& entry, std::int64_t mtime,
                              std::int32_t mtimeNs) {
    return {entry.name,      entry.hostPath,  mtime,         mtimeNs,
            entry.exactName, entry.id.device, entry.id.inode};
}

StoredEntry StoredEntry::From(const SnapshotEntry& entry) {
    return From(entry, entry.mtime);
}

SnapshotEntry StoredEntry::ToSnapshotEntry() const {
    return {name, SnapshotTimeText(mtime), hostPath, exactName, FileId{device, inode}, mtime};
}

}  // namespace tolmi
