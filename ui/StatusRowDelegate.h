#pragma once

#include <QStyledItemDelegate>
#include <vector>

namespace tolmi {

// Draws a row of lstStatus the way a list box with tab stops does: each tab moves on to
// the next stop, so the three fields of the report rows line up as columns. Stops are in
// dialog template units, a quarter of the font's average character width (that of the
// letters A-Z and a-z); beyond the last one, tabs keep the distance of the last two.
class StatusRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetTabStops(std::vector<int> dialogUnits);
    const std::vector<int>& TabStops() const { return stops_; }

    // The stop positions in pixels from the text's left edge for `font`.
    static double DialogUnit(const QFont& font);
    double NextStop(double x, double dialogUnit) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    std::vector<int> stops_;
};

}  // namespace tolmi
