/*
 * Presents a finished comparison of two reports as a table that can be filtered by code. The
 * comparison and both row spans are referred to, not copied; rows_ holds the indexes of the lines
 * let through, and a line in turn holds the indexes of its rows in a_ and b_. SetShown rebuilds
 * rows_ inside a model reset, and the cell texts, tints and tooltips are worked out when the view
 * asks for them.
 */
#include "ui/ComparisonLineModel.h"

#include <QColor>

#include "app/HistoryTexts.h"
#include "monitor/StatusRows.h"
#include "monitor/Texts.h"
#include "platform/qt/QtText.h"

namespace tolmi {

namespace {

// A tint of `hue` over the palette's base, light enough for its text to stay readable on
// a light or a dark theme.
QColor Tint(const QPalette& palette, const QColor& hue) {
    // Each channel is 72 % base and 28 % hue. On a white base the hue (220, 40, 40) gives about
    // (245, 195, 195): 255 * 0.72 + 220 * 0.28 is 245, and 255 * 0.72 + 40 * 0.28 is 195.
    const QColor base = palette.color(QPalette::Base);
    constexpr double kShare = 0.28;
    return QColor::fromRgbF(static_cast<float>(base.redF() * (1 - kShare) + hue.redF() * kShare),
                            static_cast<float>(base.greenF() * (1 - kShare) + hue.greenF() * kShare),
                            static_cast<float>(base.blueF() * (1 - kShare) + hue.blueF() * kShare));
}

}  // namespace

std::string CodeMeaning(CompareCode code) {
    const HistoryTexts& t = HT();
    switch (code) {
        case CompareCode::Same:
            return t.codeSame;
        case CompareCode::TimeDiffers:
            return t.codeTimeDiffers;
        case CompareCode::KindDiffers:
            return t.codeKindDiffers;
        case CompareCode::OnlyA:
            return t.codeOnlyA;
        case CompareCode::OnlyB:
            // OnlyB leaves the switch so that the function ends in a return on every path, while
            // the compiler can still warn of a code without a case.
            break;
    }
    return t.codeOnlyB;
}

ComparisonLineModel::ComparisonLineModel(const ReportComparison& comparison,
                                         std::span<const ReportRowView> a,
                                         std::span<const ReportRowView> b, QObject* parent)
    : QAbstractTableModel(parent), comparison_(comparison), a_(a), b_(b) {
    // Fills rows_ for the first time; without this the model would be empty until someone chose
    // the codes.
    SetShown(kChanged);
}

void ComparisonLineModel::SetShown(unsigned codes) {
    // The old row numbers mean other lines afterwards, so the change is a full reset: views drop
    // their selection and current index, and persistent indexes become invalid.
    beginResetModel();
    shown_ = codes;
    rows_.clear();
    for (std::size_t i = 0; i < comparison_.lines.size(); ++i) {
        if (codes & Bit(comparison_.lines[i].code)) rows_.push_back(static_cast<std::uint32_t>(i));
    }
    endResetModel();
}

// The row is not checked: it must be from 0 to rowCount() - 1 under the present filter. The
// reference is into the comparison itself and so outlives a change of filter.
const ComparisonLine& ComparisonLineModel::Line(int row) const {
    return comparison_.lines[rows_[static_cast<std::size_t>(row)]];
}

QColor ComparisonLineModel::Background(CompareCode code, const QPalette& palette) {
    switch (code) {
        case CompareCode::Same:
            // An invalid colour stands for "no tint"; data() relies on that.
            return {};
        case CompareCode::TimeDiffers:
            return Tint(palette, QColor(230, 190, 0));
        case CompareCode::KindDiffers:
            return Tint(palette, QColor(150, 80, 220));
        case CompareCode::OnlyA:
            return Tint(palette, QColor(220, 40, 40));
        case CompareCode::OnlyB:
            break;
    }
    return Tint(palette, QColor(40, 170, 60));
}

void ComparisonLineModel::SetPalette(const QPalette& palette) {
    palette_ = palette;
    // The tints depend on the palette, so the cells must be asked for again. With no rows there is
    // no valid index to name in the signal.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int ComparisonLineModel::rowCount(const QModelIndex& parent) const {
    // A table has no children: Qt asks this for cells too, and a count other than 0 there would
    // make it a tree.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ComparisonLineModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ComparisonLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ComparisonLine& line = Line(index.row());
    switch (role) {
        case Qt::DisplayRole: {
            // A line that stands in one run only has no row index for the other; the pointer is
            // then null and that side's kind and time stay empty.
            const ReportRowView* rowA = line.a ? &a_[*line.a] : nullptr;
            const ReportRowView* rowB = line.b ? &b_[*line.b] : nullptr;
            switch (index.column()) {
                case Code:
                    return QString::fromUtf8(CodeMark(line.code));
                case KindA:
                    return rowA ? FromCp932(KindWord(rowA->kind, T())) : QString();
                case TimeA:
                    return rowA ? FromCp932(rowA->time) : QString();
                case Name:
                    return FromCp932(line.name);
                case KindB:
                    return rowB ? FromCp932(KindWord(rowB->kind, T())) : QString();
                case TimeB:
                    return rowB ? FromCp932(rowB->time) : QString();
            }
            return {};
        }
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            // The mark says it without the colour; its meaning in words for any reader.
            return FromCp932(CodeMeaning(line.code));
        case Qt::BackgroundRole: {
            const QColor tint = Background(line.code, palette_);
            // An invalid QColor inside a QVariant would still count as a value and be made into a
            // brush. The empty QVariant leaves the view its own background.
            return tint.isValid() ? QVariant(tint) : QVariant();
        }
        case Qt::TextAlignmentRole:
            if (index.column() == Code) return int(Qt::AlignCenter);
            return {};
        default:
            return {};
    }
}

QVariant ComparisonLineModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const HistoryTexts& t = HT();
    switch (section) {
        case Code:
            return FromCp932(t.colCode);
        case KindA:
            return FromCp932(t.colKindA);
        case TimeA:
            return FromCp932(t.colTimeA);
        case Name:
            return FromCp932(t.colName);
        case KindB:
            return FromCp932(t.colKindB);
        case TimeB:
            return FromCp932(t.colTimeB);
    }
    return {};
}

}  // namespace tolmi
