#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolmi {

enum class DiffLineKind { Same, Removed, Added };

// How the text of one side is shown. The diff itself works on bytes.
enum class TextEncoding { Cp932, Utf8 };

// The line ends of a file: none at all, one kind throughout, or several kinds.
enum class LineEnds { None, CrLf, Lf, Cr, Mixed };

struct DiffLine {
    DiffLineKind kind = DiffLineKind::Same;
    std::size_t oldLine = 0;  // 1-based in the before-copy; 0 for an added line
    std::size_t newLine = 0;  // 1-based in the file as it is now; 0 for a removed line
    std::string bytes;        // the line without its end, exactly as in the file
};

// The comparison of a file's before-copy with the file as it is now, line by line.
// Lines end at CR LF, CR or LF and are compared without their ends, so a file whose line
// ends alone changed is told apart from one whose text changed.
struct ContentDiff {
    enum class Kind {
        Identical,     // the same bytes: only the time changed
        Lines,         // text that differs; `lines` holds both files merged
        LineEndsOnly,  // the same lines with other line ends; `lines` holds them, all Same
        Binary,        // not text on at least one side: sizes and the first differing byte
        TooLarge,      // too large to compare line by line here
    };

    // Larger files are not compared: the window would hold them twice over.
    static constexpr std::uint64_t kMaxBytes = 16ull * 1024 * 1024;
    // The line diff's work grows with the lines to match times the lines that differ; past
    // this many comparisons of two lines (a second or two) it is given up as TooLarge
    // rather than left to hang the window. Only a file of some hundred thousand lines,
    // nearly all of them moved, comes near it.
    static constexpr std::uint64_t kMaxComparisons = 200'000'000;

    Kind kind = Kind::Identical;
    TextEncoding oldEncoding = TextEncoding::Cp932;
    TextEncoding newEncoding = TextEncoding::Cp932;
    LineEnds oldLineEnds = LineEnds::None;
    LineEnds newLineEnds = LineEnds::None;
    bool oldEndsWithLineEnd = false;  // the last line has a line end
    bool newEndsWithLineEnd = false;
    std::vector<DiffLine> lines;
    // The first change: its row in `lines`, and the line of the current file the editor is
    // opened at (1-based; 0 when nothing differs).
    std::size_t firstChangeRow = 0;
    std::size_t firstChangeLine = 0;
    std::uint64_t oldSize = 0;
    std::uint64_t newSize = 0;
    // Offset from 0 of the first byte that differs; the shorter size when one file is the
    // start of the other.
    std::uint64_t firstDifferentByte = 0;

    static ContentDiff Compare(std::string_view before, std::string_view after,
                               std::uint64_t maxComparisons = kMaxComparisons);

    // Text that holds a NUL byte, or is neither code page 932 nor UTF-8, is not text.
    static bool IsBinary(std::string_view bytes);
    // Code page 932 unless the bytes are UTF-8 and either not code page 932 or holding a
    // character of three or four bytes (as all Japanese in UTF-8 does).
    static TextEncoding EncodingOf(std::string_view bytes);
    // A line as UTF-8 for the window.
    static std::string DisplayText(std::string_view bytes, TextEncoding encoding);
};

}  // namespace tolmi
