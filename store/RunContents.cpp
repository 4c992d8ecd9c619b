/*
 * Builds a function that reads nothing until it is called with a row, then fetches the two sides
 * independently, so a failed read of one leaves the other intact.
 */
#include "store/RunContents.h"

#include "store/ContentDiff.h"
#include "store/RunStore.h"
#include "store/SnapshotLinks.h"
#include "store/StoreEntry.h"

namespace tolmi {

RowContentsOf StoredRowContents(const Session& session, const Paths& paths,
                                StoreServices& services) {
    return [&session, &paths, &services](std::size_t row) {
        RowContents contents;
        if (row >= session.rows.size() || services.store == nullptr) return contents;
        RunStore& store = *services.store;
        if (std::optional<std::size_t> entry = StoreEntryOf(session, paths, services, row)) {
            ReadOutcome copy = store.ReadCopy(*entry, ContentDiff::kMaxBytes);
            if (copy.ok()) contents.before = std::move(copy.bytes);
        }
        // A deleted row gets no after-content, even if a file exists at its path again. The read
        // below follows links, so LeadsOut has to be asked before it.
        if (session.rows.Kind(row) != RowKind::Deleted &&
            !LinkScopeOf(session.start).LeadsOut(session.rows.HostPath(row))) {
            ReadOutcome now = store.Files().ReadFile(session.rows.HostPath(row),
                                                     ContentDiff::kMaxBytes, Links::Follow);
            if (now.ok()) contents.after = std::move(now.bytes);
        }
        return contents;
    };
}

}  // namespace tolmi
