#include "ui/DiffLineModel.h"

#include <QColor>
#include <utility>

#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"

namespace tolmi {

namespace {

constexpr int kTabWidth = 8;

// A code page 932 line is as many columns wide as it has bytes: a double-byte character
// takes two, as in a fixed-width Japanese font. A tab is never a trail byte.
std::string ExpandTabsCp932(const std::string& bytes) {
    if (bytes.find('\t') == std::string::npos) return bytes;
    std::string out;
    for (char c : bytes) {
        if (c == '\t') {
            do {
                out += ' ';
            } while (out.size() % kTabWidth != 0);
        } else {
            out += c;
        }
    }
    return out;
}

// Columns of a character in a fixed-width Japanese font: two for the wide scripts and the
// full-width forms, one for the rest.
int Columns(char32_t c) {
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
    return wide ? 2 : 1;
}

QString ExpandTabsUnicode(const QString& s) {
    if (!s.contains(u'\t')) return s;
    QString out;
    int column = 0;
    for (char32_t c : s.toUcs4()) {
        if (c == U'\t') {
            do {
                out += u' ';
                ++column;
            } while (column % kTabWidth != 0);
        } else {
            out += QString::fromUcs4(&c, 1);
            column += Columns(c);
        }
    }
    return out;
}

}  // namespace

DiffLineModel::DiffLineModel(ContentDiff diff, QObject* parent)
    : QAbstractTableModel(parent),
      lines_(std::move(diff.lines)),
      oldEncoding_(diff.oldEncoding),
      newEncoding_(diff.newEncoding) {}

int DiffLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int DiffLineModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QColor DiffLineModel::RemovedBackground() {
    return QColor(0xff, 0xe0, 0xe0);
}
QColor DiffLineModel::AddedBackground() {
    return QColor(0xd8, 0xf5, 0xd8);
}
QColor DiffLineModel::RemovedText() {
    return QColor(0x90, 0x00, 0x00);
}
QColor DiffLineModel::AddedText() {
    return QColor(0x00, 0x60, 0x00);
}

QString DiffLineModel::LineText(int row) const {
    const DiffLine& line = lines_[static_cast<std::size_t>(row)];
    TextEncoding encoding = line.kind == DiffLineKind::Removed ? oldEncoding_ : newEncoding_;
    if (encoding == TextEncoding::Cp932)
        return QString::fromStdString(
            ContentDiff::DisplayText(ExpandTabsCp932(line.bytes), encoding));
    return ExpandTabsUnicode(
        QString::fromStdString(ContentDiff::DisplayText(line.bytes, encoding)));
}

QVariant DiffLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const DiffLine& line = lines_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case OldLine:
                    return line.oldLine ? QString::number(line.oldLine) : QString();
                case NewLine:
                    return line.newLine ? QString::number(line.newLine) : QString();
                case Mark:
                    return line.kind == DiffLineKind::Removed ? QStringLiteral("-")
                           : line.kind == DiffLineKind::Added ? QStringLiteral("+")
                                                              : QString();
                case Text:
                    return LineText(index.row());
            }
            return {};
        case Qt::AccessibleTextRole:
            // A screen reader says what the mark and the colour show.
            if (index.column() == Mark && line.kind != DiffLineKind::Same)
                return FromCp932(line.kind == DiffLineKind::Removed ? T().kindDeleted
                                                                    : T().kindAdded);
            return data(index, Qt::DisplayRole);
        case Qt::BackgroundRole:
            if (line.kind == DiffLineKind::Removed) return RemovedBackground();
            if (line.kind == DiffLineKind::Added) return AddedBackground();
            return {};
        case Qt::ForegroundRole:
            if (line.kind == DiffLineKind::Removed) return RemovedText();
            if (line.kind == DiffLineKind::Added) return AddedText();
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == OldLine || index.column() == NewLine)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            if (index.column() == Mark)
                return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
            return {};
    }
    return {};
}

QVariant DiffLineModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case OldLine:
            return FromCp932(T().diffColumnOld);
        case NewLine:
            return FromCp932(T().diffColumnNew);
        case Mark:
            return QString();
        case Text:
            return FromCp932(T().diffColumnText);
    }
    return {};
}

}  // namespace tolmi
