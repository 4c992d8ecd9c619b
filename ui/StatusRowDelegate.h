#pragma once

#include <QStyledItemDelegate>
#include <vector>

namespace tolmi {

// Draws a row of lstStatus the way a list box with tab stops does: each tab moves on to
// the next stop, so the three fields of the report rows line up as columns. Stops are in
// dialog template units, a quarter of the font's average character width (that of the
// letters A-Z and a-z); beyond the last one, tabs keep the distance of the last two.
//
// A long listing number or name pushes the later fields past the list's right edge; the
// delegate then reports the row as wide as it is, so that the list scrolls sideways to
// every field. Measuring a million rows up front would cost more than the snapshot, so it
// keeps the widest row it has measured: the one the list samples for its layout (its last,
// which in a listing carries the longest number) and every row it has painted.
class StatusRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetTabStops(std::vector<int> dialogUnits);
    const std::vector<int>& TabStops() const { return stops_; }

    // The stop positions in pixels from the text's left edge for `font`.
    static double DialogUnit(const QFont& font);
    double NextStop(double x, double dialogUnit) const;

    // Pixels from the row's left edge to the end of its last field, margins included.
    int RowWidth(const QString& row, const QFont& font) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  public slots:
    // The list holds other rows now: their widths start over.
    void ForgetWidths();

  private:
    void Widen(int width) const;

    std::vector<int> stops_;
    mutable int widest_ = 0;
    mutable bool relayoutPending_ = false;
};

}  // namespace tolmi
