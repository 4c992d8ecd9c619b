#pragma once

#include <QAbstractListModel>
#include <string>
#include <vector>

namespace tolmi {

// The rows of lstStatus as the list view sees them: a copy of the window model's rows
// (CP932), decoded to Unicode only when a row is drawn, so that a list of 100,000 rows
// costs one copy and no conversion of rows never shown.
class StatusListModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    // Brings the shown rows in line with `rows`: nothing when they are equal, a change of
    // the rows that differ when only a few differ, else a reset.
    void Sync(const std::vector<std::string>& rows);

    const std::vector<std::string>& Rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    std::vector<std::string> rows_;
};

}  // namespace tolmi
