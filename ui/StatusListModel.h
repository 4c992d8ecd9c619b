#pragma once

#include <QAbstractListModel>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "monitor/StatusRows.h"

namespace tolmi {

// The rows of lstStatus as the list view sees them: the window model's rows themselves,
// each formed and decoded to Unicode only when it is drawn, so that a list of a million
// rows costs no copy and no conversion of rows never shown.
class StatusListModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    // `tagged`: the rows (ascending) that carry the tag of a Wine registry file rewritten
    // only where Wine rewrites it on every start, shown with the row's tool tip.
    StatusListModel(const StatusRows& rows, const std::vector<std::size_t>& tagged,
                    QObject* parent);

    // Tells the view what changed in the rows since the last call: nothing, the marks
    // (rows redrawn) or the rows themselves (a reset).
    void Sync();
    // The rows' kind words changed with the language: every shown row is drawn again.
    void Reword();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    const StatusRows& rows_;
    const std::vector<std::size_t>& tagged_;
    // What the view was last told; the rows may change before the next Sync, and until
    // then the view must go on seeing the count it knows.
    std::size_t shown_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t rowsGeneration_ = 0;
};

}  // namespace tolmi
