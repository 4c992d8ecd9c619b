#include "ui/StatusRowDelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tolmi {

namespace {

constexpr int kTextMargin = 2;  // pixels left of the first field, and right of the last

// Walks the tab-separated fields of `row`, calling `field(text, x)` with each field and its
// start in pixels; returns where the last field ends.
template <typename Field>
double LayOut(const StatusRowDelegate& delegate, const QString& row, const QFontMetricsF& metrics,
              double unit, Field&& field) {
    double x = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype tab = row.indexOf(QLatin1Char('\t'), from);
        const QString text = row.mid(from, tab < 0 ? -1 : tab - from);
        field(text, x);
        const double end = x + metrics.horizontalAdvance(text);
        if (tab < 0) return end;
        x = delegate.NextStop(end, unit);
        from = tab + 1;
    }
}

}  // namespace

void StatusRowDelegate::SetTabStops(std::vector<int> dialogUnits) {
    stops_ = std::move(dialogUnits);
    ForgetWidths();
    emit sizeHintChanged(QModelIndex());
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

int StatusRowDelegate::RowWidth(const QString& row, const QFont& font) const {
    const double end =
        LayOut(*this, row, QFontMetricsF(font), DialogUnit(font), [](const QString&, double) {});
    return static_cast<int>(std::ceil(end)) + 2 * kTextMargin;
}

void StatusRowDelegate::ForgetWidths() {
    widest_ = 0;
}

void StatusRowDelegate::Widen(int width) const {
    if (width <= widest_) return;
    widest_ = width;
    if (relayoutPending_) return;
    // Painting is no time to lay the list out again; once it is done, the list asks for the
    // size anew and sets its scroll range from it.
    relayoutPending_ = true;
    auto* self = const_cast<StatusRowDelegate*>(this);
    QMetaObject::invokeMethod(
        self,
        [self] {
            self->relayoutPending_ = false;
            emit self->sizeHintChanged(QModelIndex());
        },
        Qt::QueuedConnection);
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
    const QRectF area = opt.rect.adjusted(kTextMargin, 0, 0, 0);
    const double end = LayOut(
        *this, row, QFontMetricsF(opt.font), DialogUnit(opt.font),
        [&](const QString& field, double x) {
            QRectF at(area.left() + x, area.top(), area.width() - x, area.height());
            if (at.width() > 0) {
                painter->drawText(at, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, field);
            }
        });
    painter->restore();
    Widen(static_cast<int>(std::ceil(end)) + 2 * kTextMargin);
}

QSize StatusRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // Every row has the same height, so the list asks for one row alone; it is the widest
    // row so far, or the row asked about when that one is wider. The list makes narrower
    // rows as wide as itself.
    widest_ = std::max(widest_, RowWidth(index.data().toString(), option.font));
    QFontMetrics metrics(option.font);
    return QSize(widest_, metrics.height() + 2);
}

}  // namespace tolmi
