#include "store/StoreEntry.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "monitor/Snapshot.h"
#include "store/RunStore.h"

namespace tolmi {

namespace {

std::string_view HostNameOf(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

const RunStore* StoreHoldingRun(const Session& session, const Paths& paths,
                                const StoreServices& services) {
    if (!paths.FirstCopy() || !session.store.holdsRun || services.store == nullptr ||
        !services.store->HasRun()) {
        return nullptr;
    }
    return services.store;
}

std::optional<std::size_t> StoreEntryOf(const Session& session, const Paths& paths,
                                        const StoreServices& services, std::size_t row) {
    const RunStore* store = StoreHoldingRun(session, paths, services);
    const StatusRows& rows = session.rows;
    if (store == nullptr || row >= rows.size()) return std::nullopt;
    const RowKind kind = rows.Kind(row);
    if (kind != RowKind::Updated && kind != RowKind::Deleted) return std::nullopt;

    // The start entries of the row's name, found as the comparison paired them: one on
    // each side is one file; among case twins the exact host name, then the host file.
    const SnapshotEntries& start = session.start.entries;
    const std::string name = rows.Name(row);
    auto lo = std::lower_bound(
        start.begin(), start.end(), name,
        [](const SnapshotEntry& e, const std::string& n) { return CompareNames(e.Name(), n) > 0; });
    auto hi = std::upper_bound(
        lo, start.end(), name,
        [](const std::string& n, const SnapshotEntry& e) { return CompareNames(n, e.Name()) > 0; });
    const std::string host = rows.HostPath(row);
    auto found = start.end();
    if (kind == RowKind::Updated && hi - lo == 1) found = lo;
    for (auto it = lo; found == start.end() && it != hi; ++it) {
        if (session.start.HostPath(*it) == host) found = it;
    }
    if (kind == RowKind::Updated) {
        for (auto it = lo; found == start.end() && it != hi; ++it) {
            if (HostNameOf(it->HostName()) == HostNameOf(host)) found = it;
        }
        // Only a row whose start entry the names did not tell walks the stop's snapshot,
        // and only until it is told: a stop of a thousand rows among a hundred thousand
        // files would otherwise walk it a thousand times.
        for (const SnapshotEntry& atStop : session.working.entries) {
            if (found != start.end()) break;
            if (session.working.HostPath(atStop) != host) continue;
            for (auto it = lo; found == start.end() && it != hi; ++it) {
                if (it->Id() == atStop.Id() && it->Id() != FileId{}) found = it;
            }
        }
    }
    if (found == start.end()) return std::nullopt;

    // The store's run is the start snapshot, entry for entry.
    if (!store->Holds(session.start)) return std::nullopt;
    return static_cast<std::size_t>(found - start.begin());
}

RowEntries StoreEntriesOf(const Session& session, const Paths& paths,
                          const StoreServices& services) {
    RowEntries entries(session.rows.size());
    if (StoreHoldingRun(session, paths, services) == nullptr) return entries;
    for (std::size_t row = 0; row < entries.size(); ++row) {
        entries[row] = StoreEntryOf(session, paths, services, row);
    }
    return entries;
}

}  // namespace tolmi
