#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "registry/RegistryDiff.h"

namespace tolmi {

// The changes of one registry file as rows: what changed (a key or a value added, removed
// or changed), the key's path under its root (HKEY_LOCAL_MACHINE, ...), the value's name and
// type, and its data before and after, decoded: a string as text, a number as a number,
// binary data as bytes. Sorted as the comparison sorts them, by key path.
class RegistryChangeModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Kind, Key, Value, Type, Before, After, ColumnCount };

    // `relativeTo` is the file's root ("REGISTRY\Machine", ...).
    RegistryChangeModel(std::vector<registry::RegistryChange> changes, const std::string& relativeTo,
                        QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The shown text of a cell, for the view and for tests.
    QString Text(int row, Column column) const;
    // Says the headers and kinds again in the language the windows speak now.
    void Retranslate();

  private:
    struct Row {
        registry::RegistryChange::Kind kind;
        QString key, value, type, before, after;
        bool defaultValue = false;
    };
    std::vector<Row> rows_;
};

}  // namespace tolmi
