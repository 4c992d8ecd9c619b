#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "store/ContentDiff.h"

namespace tolmi {

// The lines of a diff as the diff window's view sees them: the line numbers of both files,
// a mark ("-" removed, "+" added) that says what the colour says, and the text, decoded to
// Unicode only when a line is drawn.
class DiffLineModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { OldLine, NewLine, Mark, Text, ColumnCount };

    // Takes the lines over from `diff`, which may be long: the window keeps one copy.
    DiffLineModel(ContentDiff diff, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The text of a line as shown: tabs expanded to every eighth column.
    QString LineText(int row) const;

    // Colours of removed and added lines (background, text).
    static QColor RemovedBackground();
    static QColor AddedBackground();
    static QColor RemovedText();
    static QColor AddedText();

  private:
    std::vector<DiffLine> lines_;
    TextEncoding oldEncoding_;
    TextEncoding newEncoding_;
};

}  // namespace tolmi
