#include "ui/StatusListModel.h"

#include <QString>
#include <cstddef>

#include "platform/Text.h"

namespace tolmi {

void StatusListModel::Sync(const std::vector<std::string>& rows) {
    if (rows.size() == rows_.size()) {
        // A deletion rewrites one row; tell the view about that row alone.
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < rows.size() && changed.size() <= 16; ++i) {
            if (rows[i] != rows_[i]) changed.push_back(i);
        }
        if (changed.empty()) return;
        if (changed.size() <= 16) {
            for (std::size_t i : changed) {
                rows_[i] = rows[i];
                QModelIndex at = index(static_cast<int>(i));
                emit dataChanged(at, at, {Qt::DisplayRole});
            }
            return;
        }
    }
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

int StatusListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant StatusListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= rows_.size()) {
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    return QString::fromStdString(text::ToUtf8(rows_[static_cast<std::size_t>(index.row())]));
}

}  // namespace tolmi
