/*
 * Paints the text cells of a diff with their changed characters and blanks made visible.
 * initStyleOption settles how a cell looks, including the mark cell that ignores the selection.
 * For a text cell with something to show, paint lets the style draw the empty cell, then lays the
 * changed shades, the text and the marks over it in that order. All positions come from one
 * unwrapped text layout, which SpanRect uses as well, so its rectangles match what is painted.
 */
#include "ui/DiffLineDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>

#include "ui/DiffLineModel.h"

namespace tolmi {

namespace {

// The margin the style leaves on either side of an item's text.
int TextMargin(const QWidget* widget) {
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The same sum as Qt's common style uses for item text. With another margin, text drawn here
    // would stand sideways from that of cells the style draws.
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

QRect TextRect(const QStyleOptionViewItem& option) {
    const int margin = TextMargin(option.widget);
    return option.rect.adjusted(margin, 0, -margin, 0);
}

// One line of text, not wrapped, in the cell's font.
class OneLine {
  public:
    OneLine(const QString& text, const QFont& font) : layout_(text, font) {
        QTextOption noWrap;
        noWrap.setWrapMode(QTextOption::NoWrap);
        layout_.setTextOption(noWrap);
        layout_.beginLayout();
        line_ = layout_.createLine();
        // A width far beyond any cell keeps the whole text on this one line; what does not fit is
        // cut by the painter's clip, not by the layout. The width has to be set before endLayout.
        if (line_.isValid()) line_.setLineWidth(1e6);
        layout_.endLayout();
    }
    bool Valid() const { return line_.isValid(); }
    // `position` counts UTF-16 units of the text, and the result is measured from the line's left
    // edge. Ask Valid() first.
    qreal X(int position) const { return line_.cursorToX(position); }
    const QTextLine& Line() const { return line_; }

  private:
    QTextLayout layout_;
    QTextLine line_;
};

// Both edges are rounded from positions in the whole line, so neighbouring spans meet without a
// gap or an overlap. The corner points of a QRect are inclusive, hence right - 1: with the cell's
// text at 10 and positions 16 and 24, the span covers pixels 26 to 33, 8 wide.
QRect Span(const QStyleOptionViewItem& option, const OneLine& line, int start, int length) {
    const QRect cell = TextRect(option);
    const int left = cell.left() + qRound(line.X(start));
    const int right = cell.left() + qRound(line.X(start + length));
    return QRect(QPoint(left, option.rect.top()), QPoint(right - 1, option.rect.bottom()));
}

}  // namespace

void DiffLineDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Dropping the selected state makes the style use the line's own brush. A mark cell without a
    // brush is an unchanged line's and is selected like the other cells.
    if (index.column() == DiffLineModel::Mark && option->backgroundBrush.style() != Qt::NoBrush)
        option->state &= ~QStyle::State_Selected;
}

QColor DiffLineDelegate::ChangedBackground(const QColor& text, const QColor& background) {
    // Integer arithmetic, rounding down: black text on a channel of 216 gives (0 + 3 * 216) / 4 =
    // 162.
    auto mix = [](int fg, int bg) { return (fg + 3 * bg) / 4; };
    return QColor(mix(text.red(), background.red()), mix(text.green(), background.green()),
                  mix(text.blue(), background.blue()));
}

QColor DiffLineDelegate::MarkerColour(const QPalette& palette, QPalette::ColorGroup group,
                                      bool selected) {
    return palette.color(group, selected ? QPalette::HighlightedText : QPalette::Highlight);
}

QRect DiffLineDelegate::SpanRect(const QStyleOptionViewItem& option, const QString& text, int start,
                                 int length) {
    const OneLine line(text, option.font);
    return line.Valid() ? Span(option, line, start, length) : QRect();
}

void DiffLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The look can be asked only of a DiffLineModel itself. Behind a proxy model the cast gives
    // null, and the cell is drawn in the usual way, without shades or marks.
    const auto* model = qobject_cast<const DiffLineModel*>(index.model());
    if (!model || index.column() != DiffLineModel::Text) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const DiffLineModel::LineLook look = model->Look(index.row());
    if (look.changed.empty() && look.markers.empty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // With its text gone, the style paints the rest of the cell; left in, the text would be drawn
    // twice, the second time over the first.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The row's background, selection and focus as the style draws them, without the text.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool selected = opt.state & QStyle::State_Selected;
    // Disabled goes before active, so that the colours picked here agree with those of the cells
    // the style paints.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    const QColor text =
        opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // The ground that the changed shade is mixed from. A selected line takes the highlight even
    // when it has a brush of its own, since that is what the style has just painted.
    QColor background = opt.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    if (!selected && opt.backgroundBrush.style() != Qt::NoBrush)
        background = opt.backgroundBrush.color();

    // Laid out from the look's text because the spans and markers count in it: its tabs are
    // already spaces.
    const OneLine line(look.text, opt.font);
    if (!line.Valid()) return;
    const QRect cell = TextRect(opt);
    painter->save();
    // The line is laid out at its full length, so without the clip a long one would run over the
    // neighbouring cells.
    painter->setClipRect(opt.rect);
    auto spanRect = [&](int start, int length) { return Span(opt, line, start, length); };
    // The shades must be filled before the text is drawn, or they would cover it.
    for (const auto& [start, length] : look.changed)
        painter->fillRect(spanRect(start, length), ChangedBackground(text, background));

    const qreal top = cell.top() + (cell.height() - line.Line().height()) / 2;
    painter->setPen(text);
    line.Line().draw(painter, QPointF(cell.left(), top));

    // Marks drawn as shapes, not as characters: they are not in the file, and no glyph of
    // the font can be taken for them.
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QColor mark = MarkerColour(opt.palette, group, selected);
    // Half the height of an "x" above the baseline, the middle of the small letters: with top 2,
    // ascent 12 and x-height 8 that is 2 + 12 - 4 = 10.
    const int middle = qRound(top + line.Line().ascent() - QFontMetricsF(opt.font).xHeight() / 2);
    // Marks grow with the font but do not fall below 2 pixels: a font height of 16 gives 2, one of
    // 32 gives 4.
    const int dot = std::max(2, opt.fontMetrics.height() / 8);
    for (const DiffLineModel::Marker& m : look.markers) {
        const QRect span = spanRect(m.start, m.length);
        const int cx = span.center().x();
        switch (m.kind) {
            case DiffLineModel::Marker::Blank:
                painter->fillRect(QRect(cx - dot / 2, middle - dot / 2, dot, dot), mark);
                break;
            case DiffLineModel::Marker::WideBlank: {
                // Half as wide as the blank, but no less than three dots: a blank 16 pixels wide
                // with dots of 2 gives a square of side 8.
                const int side = std::max(dot * 3, span.width() / 2);
                painter->setPen(mark);
                painter->drawRect(QRect(cx - side / 2, middle - side / 2, side, side));
                break;
            }
            case DiffLineModel::Marker::Tab: {
                const int left = span.left() + 1;
                // The arrow stays one pixel inside the tab's columns, but is given a length of at
                // least two dots, so that a tab that fills a single narrow column still shows a
                // shaft.
                const int right = std::max(left + dot * 2, span.right() - 1);
                const int head = std::max(2, dot * 3 / 2);
                painter->setPen(mark);
                painter->drawLine(left, middle, right, middle);
                painter->drawLine(right - head, middle - head, right, middle);
                painter->drawLine(right - head, middle + head, right, middle);
                break;
            }
        }
    }
    painter->restore();
}

}  // namespace tolmi
