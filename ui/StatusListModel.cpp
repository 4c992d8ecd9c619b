#include "ui/StatusListModel.h"

#include <QString>
#include <cstddef>

#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"

namespace tolmi {

StatusListModel::StatusListModel(const StatusRows& rows, QObject* parent)
    : QAbstractListModel(parent), rows_(rows) {
    Sync();
}

void StatusListModel::Sync() {
    if (rows_.Generation() == generation_) return;
    if (rows_.RowsGeneration() == rowsGeneration_) {
        // Only marks changed: a deletion rewrites the row it marked.
        generation_ = rows_.Generation();
        if (shown_ > 0)
            emit dataChanged(index(0), index(static_cast<int>(shown_ - 1)), {Qt::DisplayRole});
        return;
    }
    beginResetModel();
    shown_ = rows_.size();
    generation_ = rows_.Generation();
    rowsGeneration_ = rows_.RowsGeneration();
    endResetModel();
}

void StatusListModel::Reword() {
    if (shown_ > 0) emit dataChanged(index(0), index(static_cast<int>(shown_ - 1)), {Qt::DisplayRole});
}

int StatusListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_);
}

QVariant StatusListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0) return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (row >= shown_ || row >= rows_.size()) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    return FromCp932(rows_.Text(row, T()));
}

}  // namespace tolmi
