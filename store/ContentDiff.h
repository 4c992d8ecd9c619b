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
    static constexpr std::size_t kNoPartner = static_cast<std::size_t>(-1);

    DiffLineKind kind = DiffLineKind::Same;
    std::size_t oldLine = 0;  // 1-based in the before-copy; 0 for an added line
    std::size_t newLine = 0;  // 1-based in the file as it is now; 0 for a removed line
    std::string bytes;        // the line without its end, exactly as in the file
    // The line's end in each file (None on the side a line is missing from, and for a last
    // line without one): one kind, never Mixed.
    LineEnds oldEnd = LineEnds::None;
    LineEnds newEnd = LineEnds::None;
    // For a removed or added line, the row of the line it was changed into or from: within
    // one run of changes the first removed line pairs with the first added one, and so on.
    std::size_t partner = kNoPartner;

    // A line whose text stayed while its end changed.
    bool EndChanged() const { return kind == DiffLineKind::Same && oldEnd != newEnd; }
};

// One character of a line: where its bytes are, and what it is.
struct TextCharacter {
    std::size_t offset = 0;  // of its first byte in the line
    std::size_t length = 0;  // its bytes
    char32_t code = 0;       // as Unicode; U+FFFD when the bytes are no character
    // Equal for equal characters, whichever encoding each came in; bytes that are no
    // character are equal only to the same bytes.
    std::uint32_t key = 0;
};

// Which characters of a removed line and of the added line it pairs with differ: one flag
// per character of each. Both are empty when the two lines have too little in common for a
// mark inside them to help (the colour of the whole line says it all).
struct InlineChange {
    std::vector<bool> oldChanged;
    std::vector<bool> newChanged;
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
    // The same for the characters of one pair of lines, which are compared while the window
    // draws them.
    static constexpr std::uint64_t kMaxCharacterComparisons = 2'000'000;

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

    // Takes the rows `hide` marks (one flag a row of `lines`) out of the lines shown: a
    // partner hidden leaves its row without one, and the first change is found again among
    // the rows that stay.
    void HideRows(const std::vector<bool>& hide);

    // Text that holds a NUL byte, or is neither code page 932 nor UTF-8, is not text.
    static bool IsBinary(std::string_view bytes);
    // UTF-8 for bytes that are valid UTF-8 and hold a byte of 0x80 or above, code page 932
    // for the rest. Text in code page 932 with more than a few non-ASCII characters
    // practically never passes as UTF-8, while UTF-8 of accented letters (two bytes each)
    // often also passes as code page 932.
    static TextEncoding EncodingOf(std::string_view bytes);
    // A line as UTF-8 for the window. Bytes that are no character of the encoding are
    // shown as U+FFFD.
    static std::string DisplayText(std::string_view bytes, TextEncoding encoding);
    // The characters of a line read in `encoding`.
    static std::vector<TextCharacter> Characters(std::string_view bytes, TextEncoding encoding);
    // The characters that differ between a removed line and the added line paired with it.
    static InlineChange CompareCharacters(const std::vector<TextCharacter>& before,
                                          const std::vector<TextCharacter>& after,
                                          std::uint64_t maxComparisons = kMaxCharacterComparisons);
};

}  // namespace tolmi
