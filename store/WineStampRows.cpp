#include "store/WineStampRows.h"

#include <filesystem>
#include <string>

#include "platform/Text.h"
#include "store/RunUndo.h"

namespace tolmi {

void TagWineStampRows(Session& session, const Paths& paths, StoreServices& services) {
    session.wineStampRows.clear();
    const StatusRows& rows = session.rows;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (rows.Kind(row) != RowKind::Updated) continue;
        const std::string name =
            text::Lower(std::filesystem::path(rows.HostPath(row)).filename().string());
        if (name != "system.reg" && name != "user.reg" && name != "userdef.reg") continue;
        if (ChangeOf(session, paths, services, row).wineStampsOnly) {
            session.wineStampRows.push_back(row);
        }
    }
}

}  // namespace tolmi
