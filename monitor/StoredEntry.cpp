/*
 * Flattens a snapshot entry into a record that carries its whole host path, and rebuilds an entry
 * from such a record.
 */
#include "monitor/StoredEntry.h"

#include "platform/HostPath.h"

namespace tolmi {

StoredEntry StoredEntry::From(const Snapshot& snapshot, const SnapshotEntry& entry,
                              std::int32_t mtimeNs) {
    return {std::string(entry.Name()), snapshot.HostPath(entry), entry.Mtime(),  mtimeNs,
            entry.ExactName(),         entry.Id().device,        entry.Id().inode};
}

SnapshotEntry StoredEntry::ToSnapshotEntry() const {
    // "/data/a/setup.ini" gives the host name "setup.ini", relative to the file's own directory
    // even where a tree run named it by a longer path.
    const std::size_t slash = hostPath.rfind('/');
    const std::string_view host = slash == std::string::npos
                                      ? std::string_view(hostPath)
                                      : std::string_view(hostPath).substr(slash + 1);
    return SnapshotEntry(name, host, mtime, exactName, FileId{device, inode});
}

std::string StoredEntry::HostDirectory() const {
    return hostpath::Parent(hostPath);
}

}  // namespace tolmi
