/*
 * Turns a snapshot's tree bases into the link scope that StartCopies::Keep tests each source path
 * against.
 */
#include "store/SnapshotLinks.h"

#include <string>
#include <vector>

namespace tolmi {

LinkScope LinkScopeOf(const Snapshot& snapshot) {
    if (!snapshot.tree) return {};
    std::vector<std::string> hosts;
    for (const Snapshot::TreeBase& base : snapshot.bases) hosts.push_back(base.host);
    return LinkScope(hosts);
}

}  // namespace tolmi
