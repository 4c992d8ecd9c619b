#include "ui/StatusRowDelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <cmath>
#include <utility>

namespace tolmi {

namespace {

constexpr int kTextMargin = 2;  // pixels left of the first field

}  // namespace

void StatusRowDelegate::SetTabStops(std::vector<int> dialogUnits) {
    stops_ = std::move(dialogUnits);
}

double StatusRowDelegate::DialogUnit(const QFont& font) {
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(letters) / letters.size() / 4.0;
}

double StatusRowDelegate::NextStop(double x, double dialogUnit) const {
    double last = 0;
    for (int stop : stops_) {
        last = stop * dialogUnit;
        if (last > x) return last;
    }
    double step = stops_.size() >= 2 ? (stops_.back() - stops_[stops_.size() - 2]) * dialogUnit
                  : !stops_.empty()  ? stops_.back() * dialogUnit
                                     : 32 * dialogUnit;
    if (step <= 0) step = 32 * dialogUnit;
    return last + std::floor((x - last) / step + 1) * step;
}

void StatusRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString row = opt.text;
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Background and selection as the style draws them, then the fields on our own stops.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    painter->save();
    painter->setFont(opt.font);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(
        opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                          selected ? QPalette::HighlightedText : QPalette::Text));
    const QFontMetricsF metrics(opt.font);
    const double unit = DialogUnit(opt.font);
    const QRectF area = opt.rect.adjusted(kTextMargin, 0, 0, 0);
    double x = 0;
    qsizetype from = 0;
    while (from <= row.size()) {
        qsizetype tab = row.indexOf(QLatin1Char('\t'), from);
        QString field = row.mid(from, tab < 0 ? -1 : tab - from);
        QRectF at(area.left() + x, area.top(), area.width() - x, area.height());
        if (at.width() > 0) {
            painter->drawText(at, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, field);
        }
        if (tab < 0) break;
        x = NextStop(x + metrics.horizontalAdvance(field), unit);
        from = tab + 1;
    }
    painter->restore();
}

QSize StatusRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Every row has the same height, so the view never measures the rows one by one.
    QFontMetrics metrics(option.font);
    return QSize(option.rect.width() > 0 ? option.rect.width() : 1, metrics.height() + 2);
}

}  // namespace tolmi
