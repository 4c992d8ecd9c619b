#pragma once

#include <QAbstractTableModel>
#include <QPalette>
#include <QString>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "store/ContentDiff.h"

namespace tolmi {

// The lines of a diff as the diff window's view sees them: the line numbers of both files,
// a mark ("-" removed, "+" added, "~" only the line's end changed) that says what the colour
// says, and the text, decoded to Unicode only when a line is drawn, in the encoding chosen
// for its side. Every cell of a changed line tells a screen reader what changed, and each
// line gives the window's keys its DiffRole data.
class DiffLineModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { OldLine, NewLine, Mark, Text, ColumnCount };

    // What a changed line shows beyond its text: blanks that would not be seen.
    struct Marker {
        enum Kind { Blank, WideBlank, Tab };
        int start = 0;   // in the line's shown text
        int length = 0;  // the columns a tab was expanded to; one for a blank
        Kind kind = Blank;
    };
    // A line as drawn: its text with tabs expanded, the parts that differ from the line it
    // pairs with, and on a changed line its tabs and trailing blanks.
    struct LineLook {
        QString text;
        std::vector<std::pair<int, int>> changed;  // start and length in `text`
        std::vector<Marker> markers;
    };

    // Takes the lines over from `diff`, which may be long: the window keeps one copy.
    DiffLineModel(ContentDiff diff, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The encodings the before-copy's lines and the current file's lines are read in.
    TextEncoding OldEncoding() const { return oldEncoding_; }
    TextEncoding NewEncoding() const { return newEncoding_; }
    void SetEncodings(TextEncoding oldEncoding, TextEncoding newEncoding);

    // What the two sides are called in place of the start and now (two states of a kept
    // run, or of two runs), asked whenever the header is drawn, so that they follow the
    // language.
    using SideName = std::function<QString()>;
    void SetSideNames(SideName oldSide, SideName newSide);

    LineLook Look(int row) const;
    // The text of a line as shown: tabs expanded to every eighth column.
    QString LineText(int row) const { return Look(row).text; }

    // Colours of removed and added lines (background, text), tinted red and green from the
    // palette's own base and text, so that a dark palette keeps them readable.
    static QColor RemovedBackground(const QPalette& palette);
    static QColor AddedBackground(const QPalette& palette);
    static QColor RemovedText(const QPalette& palette);
    static QColor AddedText(const QPalette& palette);
    // The palette the colours are tinted from: the window's, as the style gives it.
    void SetPalette(const QPalette& palette);

  private:
    TextEncoding EncodingOf(const DiffLine& line) const;
    LineLook MakeLook(int row) const;

    std::vector<DiffLine> lines_;
    TextEncoding oldEncoding_;
    TextEncoding newEncoding_;
    // The looks of the lines drawn lately: a view asks for a line's text several times
    // for one paint, and comparing the characters of a long pair is not free.
    mutable std::unordered_map<int, LineLook> looks_;
    QPalette palette_;
    SideName oldSide_, newSide_;
};

}  // namespace tolmi
