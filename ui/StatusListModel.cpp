/*
 * Presents StatusRows to a list view without copying the rows. Sync compares two generation
 * counters with those last seen and picks the cheapest signal: none, dataChanged or a full reset.
 * Between calls shown_ holds the count the view knows, and data() forms texts on demand.
 */
#include "ui/StatusListModel.h"

#include <QString>
#include <algorithm>
#include <cstddef>

#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"

namespace tolmi {

StatusListModel::StatusListModel(const StatusRows& rows, const std::vector<std::size_t>& tagged,
                                 QObject* parent)
    : QAbstractListModel(parent), rows_(rows), tagged_(tagged) {
    Sync();
}

void StatusListModel::Sync() {
    if (rows_.Generation() == generation_) return;
    if (rows_.RowsGeneration() == rowsGeneration_) {
        // Only marks changed: a deletion rewrites the row it marked.
        generation_ = rows_.Generation();
        // An empty list has no last row, and shown_ - 1 would wrap around.
        if (shown_ > 0)
            emit dataChanged(index(0), index(static_cast<int>(shown_ - 1)), {Qt::DisplayRole});
        return;
    }
    beginResetModel();
    // The count changes between begin and end of the reset, as Qt's model contract requires.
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
    // Both bounds matter: rows_ may have shrunk since the last Sync, leaving shown_ larger than
    // its size.
    if (row >= shown_ || row >= rows_.size()) return {};
    // The binary search relies on tagged_ being ascending.
    const bool tagged = std::binary_search(tagged_.begin(), tagged_.end(), row);
    if (role == Qt::AccessibleDescriptionRole) {
        return tagged ? FromCp932(T().wineStampsTag) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // The tag belongs to the window alone: the row's text, copied and logged, stays as it is.
    if (role == Qt::ToolTipRole && tagged) {
        return FromCp932(rows_.Text(row, T())) + QStringLiteral("\n") + FromCp932(T().wineStampsTag);
    }
    return FromCp932(rows_.Text(row, T()));
}

}  // namespace tolmi
