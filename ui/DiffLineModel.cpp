/*
 * Turns a content diff into table cells for its line numbers, mark and text. The lines keep their
 * raw bytes; a text is decoded when asked for, with the encoding of the side it belongs to, so a
 * change of encoding needs no new diff. MakeLook expands tabs, finds the characters that differ
 * from the partner line and places the markers, and Look keeps the results in a cache that
 * SetEncodings must empty. The colours are worked out from the palette on each request and are not
 * part of a look.
 */
#include "ui/DiffLineModel.h"

#include <QColor>
#include <utility>

#include "store/ContentChange.h"
#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "ui/DiffRoles.h"

namespace tolmi {

namespace {

constexpr int kTabWidth = 8;

// Columns of a character in a fixed-width Japanese font: two for the wide scripts and the
// full-width forms, one for the rest.
int Columns(char32_t c) {
    // Hiragana U+3042 lies in the second range and takes two columns. Half-width katakana U+FF71
    // lies in the gap between U+FF60 and U+FFE0 and takes one.
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
    return wide ? 2 : 1;
}

// Bounds the memory that looks take in a long diff; views ask again and again for the few rows on
// screen.
constexpr std::size_t kCachedLooks = 1024;

// U+3000 is the ideographic space, a blank two columns wide.
bool IsBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u3000';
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

namespace {

// `from` moved by `share` (0 to 1) toward `to`.
QColor Mix(const QColor& from, const QColor& to, double share) {
    // Rounded to the nearest value. The ground of a removed line on a white base is (248, 217,
    // 217): 255 - 47 * 0.15 is 247.95 for red, and 255 - 255 * 0.15 is 216.75 for the other two.
    auto mix = [share](int a, int b) { return qRound(a + (b - a) * share); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

const QColor kRed(0xd0, 0x00, 0x00);
const QColor kGreen(0x00, 0xa0, 0x00);
// A light tint for the line's ground, half the hue for its text: enough to tell the kinds
// apart, and the text keeps its contrast on a light ground as on a dark one.
constexpr double kGroundTint = 0.15;
// Black text on a removed line thus becomes (104, 0, 0), halfway to kRed.
constexpr double kTextTint = 0.5;

}  // namespace

QColor DiffLineModel::RemovedBackground(const QPalette& palette) {
    return Mix(palette.color(QPalette::Base), kRed, kGroundTint);
}
QColor DiffLineModel::AddedBackground(const QPalette& palette) {
    return Mix(palette.color(QPalette::Base), kGreen, kGroundTint);
}
QColor DiffLineModel::RemovedText(const QPalette& palette) {
    return Mix(palette.color(QPalette::Text), kRed, kTextTint);
}
QColor DiffLineModel::AddedText(const QPalette& palette) {
    return Mix(palette.color(QPalette::Text), kGreen, kTextTint);
}

void DiffLineModel::SetPalette(const QPalette& palette) {
    // Cuts short repeated calls with the same palette, which would otherwise make the view repaint
    // all rows. The cached looks hold no colours and can stay.
    if (palette == palette_) return;
    palette_ = palette;
    if (!lines_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void DiffLineModel::SetEncodings(TextEncoding oldEncoding, TextEncoding newEncoding) {
    if (oldEncoding == oldEncoding_ && newEncoding == newEncoding_) return;
    oldEncoding_ = oldEncoding;
    newEncoding_ = newEncoding;
    // The cached looks were decoded with the old encodings. They must go before the signal,
    // because the view may ask for the new texts while it is being handled. The other columns do
    // not show decoded bytes, so the signal names Text alone.
    looks_.clear();
    if (!lines_.empty()) emit dataChanged(index(0, Text), index(rowCount() - 1, Text));
}

// An unchanged line is read in the new side's encoding, as an added one is.
TextEncoding DiffLineModel::EncodingOf(const DiffLine& line) const {
    return line.kind == DiffLineKind::Removed ? oldEncoding_ : newEncoding_;
}

// Returns a copy, so a caller's look stays valid when a later call empties the cache.
DiffLineModel::LineLook DiffLineModel::Look(int row) const {
    if (auto it = looks_.find(row); it != looks_.end()) return it->second;
    // The whole cache is dropped once it holds 1024 looks. That is cheaper than tracking which
    // were used last, and the rows on screen are soon made again.
    if (looks_.size() >= kCachedLooks) looks_.clear();
    return looks_.emplace(row, MakeLook(row)).first->second;
}

DiffLineModel::LineLook DiffLineModel::MakeLook(int row) const {
    const DiffLine& line = lines_[static_cast<std::size_t>(row)];
    const TextEncoding encoding = EncodingOf(line);
    const std::vector<TextCharacter> chars = ContentDiff::Characters(line.bytes, encoding);
    const bool changedLine = line.kind != DiffLineKind::Same;

    std::vector<bool> changed;
    // A removed line and the added line that replaced it are partners, and `partner` is an index
    // into lines_. A line without one has no characters to compare, and `changed` stays empty.
    if (line.partner != DiffLine::kNoPartner) {
        const DiffLine& other = lines_[line.partner];
        const std::vector<TextCharacter> otherChars =
            ContentDiff::Characters(other.bytes, EncodingOf(other));
        // CompareCharacters takes the old side first, so the two texts swap places according to
        // which one this line is, and the flags are taken from the matching side of the result.
        const bool removed = line.kind == DiffLineKind::Removed;
        InlineChange inl = removed ? ContentDiff::CompareCharacters(chars, otherChars)
                                   : ContentDiff::CompareCharacters(otherChars, chars);
        changed = removed ? std::move(inl.oldChanged) : std::move(inl.newChanged);
    }
    // Becomes the index of the first trailing blank: "ab", a space and a tab are 4 characters and
    // give 2. A line of blanks alone gives 0, and one without trailing blanks gives its length.
    std::size_t trailing = chars.size();
    while (trailing > 0 && IsBlank(chars[trailing - 1].code)) --trailing;

    LineLook look;
    look.text.reserve(static_cast<qsizetype>(line.bytes.size()));
    int column = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const TextCharacter& c = chars[i];
        // A position in UTF-16 units of the expanded text, as the text layout counts. It runs
        // ahead of i after a tab, and after a character outside the basic plane, which takes two
        // units.
        const int start = static_cast<int>(look.text.size());
        if (c.code == U'\t') {
            // A tab is never a trail byte, and stops at every eighth column.
            do {
                // The loop runs at least once, so a tab that begins on a stop fills a whole eight
                // columns. From column 3 it adds 5 spaces and ends at 8; from column 8 it adds 8
                // and ends at 16.
                look.text += u' ';
                ++column;
            } while (column % kTabWidth != 0);
            // A tab is marked wherever it stands in a changed line, other blanks only at the
            // line's end.
            if (changedLine)
                look.markers.push_back(
                    {start, static_cast<int>(look.text.size()) - start, Marker::Tab});
        } else {
            look.text += QString::fromUcs4(&c.code, 1);
            // A code page 932 character is as many columns wide as it has bytes, as in a
            // fixed-width Japanese font.
            column +=
                encoding == TextEncoding::Cp932 ? static_cast<int>(c.length) : Columns(c.code);
            // From `trailing` on there are only blanks, and tabs went the other way above, so what
            // is not a space here is U+3000. Both are one UTF-16 unit long, hence the length 1.
            if (changedLine && i >= trailing)
                look.markers.push_back(
                    {start, 1, c.code == U' ' ? Marker::Blank : Marker::WideBlank});
        }
        // The size check covers the line without a partner, whose `changed` is empty.
        if (i < changed.size() && changed[i]) {
            const int length = static_cast<int>(look.text.size()) - start;
            // Joins neighbouring changed characters into one span, so (4, 1) followed by a change
            // at 5 of length 2 becomes (4, 3). A changed tab counts with all the columns it fills.
            if (!look.changed.empty() &&
                look.changed.back().first + look.changed.back().second == start) {
                look.changed.back().second += length;
            } else {
                look.changed.emplace_back(start, length);
            }
        }
    }
    return look;
}

QVariant DiffLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const DiffLine& line = lines_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case DiffChangedRole:
            // A line whose text is the same but whose line end differs counts as changed too.
            return line.kind != DiffLineKind::Same || line.EndChanged();
        case DiffCopyTextRole:
            // The line as the file holds it, its tabs kept.
            return QString::fromStdString(ContentDiff::DisplayText(line.bytes, EncodingOf(line)));
        case Qt::AccessibleDescriptionRole:
            // Whichever cell a screen reader is on, it hears what became of the line.
            if (line.kind != DiffLineKind::Same)
                return FromCp932(line.kind == DiffLineKind::Removed ? T().kindDeleted
                                                                    : T().kindAdded);
            if (line.EndChanged())
                return FromCp932(ContentChange::LineEndsText(line.oldEnd, line.newEnd));
            return {};
        case Qt::DisplayRole:
            switch (index.column()) {
                case OldLine:
                    // A line number of 0 means that the line is not on this side, and the cell
                    // stays empty.
                    return line.oldLine ? QString::number(line.oldLine) : QString();
                case NewLine:
                    return line.newLine ? QString::number(line.newLine) : QString();
                case Mark:
                    return line.kind == DiffLineKind::Removed ? QStringLiteral("-")
                           : line.kind == DiffLineKind::Added ? QStringLiteral("+")
                           : line.EndChanged()                ? QStringLiteral("~")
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
            // The "~" of a changed line end is put into words here; the other cells fall through
            // to the text they display.
            if (index.column() == Mark && line.EndChanged())
                return FromCp932(ContentChange::LineEndsText(line.oldEnd, line.newEnd));
            return data(index, Qt::DisplayRole);
        case Qt::ToolTipRole:
            if (line.EndChanged())
                return FromCp932(ContentChange::LineEndsText(line.oldEnd, line.newEnd));
            return {};
        case Qt::BackgroundRole:
            // Tints go with added and removed lines. One that differs in its line end alone keeps
            // the plain colours and is told by its "~" and its tooltip.
            if (line.kind == DiffLineKind::Removed) return RemovedBackground(palette_);
            if (line.kind == DiffLineKind::Added) return AddedBackground(palette_);
            return {};
        case Qt::ForegroundRole:
            if (line.kind == DiffLineKind::Removed) return RemovedText(palette_);
            if (line.kind == DiffLineKind::Added) return AddedText(palette_);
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
            // The name is asked for at each request, so a function that is set may answer
            // differently over time; an unset one falls back to the general heading.
            return oldSide_ ? oldSide_() : FromCp932(T().diffColumnOld);
        case NewLine:
            return newSide_ ? newSide_() : FromCp932(T().diffColumnNew);
        case Mark:
            return QString();
        case Text:
            return FromCp932(T().diffColumnText);
    }
    return {};
}

void DiffLineModel::SetSideNames(SideName oldSide, SideName newSide) {
    oldSide_ = std::move(oldSide);
    newSide_ = std::move(newSide);
    // Header views ask again when this signal comes, so a name that changes later inside its
    // function shows once the header is refreshed, as by another call of SetSideNames.
    emit headerDataChanged(Qt::Horizontal, OldLine, NewLine);
}

}  // namespace tolmi
