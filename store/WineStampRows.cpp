/*
 * Compares each updated registry row with its kept copy and collects the indexes, in ascending
 * order, of those where only stamps differ.
 */
#include "store/WineStampRows.h"

#include "platform/WinePrefix.h"
#include "store/ContentChange.h"

namespace tolmi {

void TagWineStampRows(Session& session, const RowEntries& entries, StoreServices& services) {
    // Emptied first, so a repeated call replaces the earlier result.
    session.wineStampRows.clear();
    const StatusRows& rows = session.rows;
    // Entries pair with rows by index; rows beyond a shorter `entries` stay untagged.
    for (std::size_t row = 0; row < rows.size() && row < entries.size(); ++row) {
        if (rows.Kind(row) != RowKind::Updated) continue;
        if (!WinePrefix::IsRegistryName(rows.HostPath(row))) continue;
        // A row without a copy has nothing to be read against.
        if (!entries[row]) continue;
        const RunStore& store = *services.store;
        if (ContentChange::Of(store, *entries[row], store.Files(), rows.HostPath(row))
                .wineStampsOnly) {
            session.wineStampRows.push_back(row);
        }
    }
}

}  // namespace tolmi
