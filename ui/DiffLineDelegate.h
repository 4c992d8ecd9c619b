#pragma once

#include <QPalette>
#include <QStyledItemDelegate>

namespace tolmi {

// Draws the cells of a diff line. The text as its model's look says: the characters that
// changed inside a changed line on a deeper shade of the line's own colour, and the tabs and
// trailing blanks of a changed line as marks in the palette's highlight colour, laid over
// the blank columns so that nothing moves; lines with neither are drawn as usual. A selected
// line is drawn in the selection's colours, but for its mark ("-", "+"), which keeps the
// line's own colours, so that a selection never hides what became of a line.
class DiffLineDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

  public:
    // The part of a cell that characters [start, start + length) of `text` take, over the
    // cell's whole height.
    static QRect SpanRect(const QStyleOptionViewItem& option, const QString& text, int start,
                          int length);
    // The shade behind changed characters: a quarter of the text colour over the line's.
    static QColor ChangedBackground(const QColor& text, const QColor& background);
    // The colour of the marks for tabs and blanks.
    static QColor MarkerColour(const QPalette& palette, QPalette::ColorGroup group, bool selected);
};

}  // namespace tolmi
