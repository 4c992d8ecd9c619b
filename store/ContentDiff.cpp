#include "store/ContentDiff.h"

#include <algorithm>
#include <optional>

#include "platform/Text.h"
#include "platform/TextValidity.h"
#include "store/LineDiff.h"

namespace tolmi {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

enum class End : unsigned char { None, CrLf, Lf, Cr };

struct SplitText {
    std::vector<std::string_view> lines;
    std::vector<End> ends;
};

SplitText Split(std::string_view s) {
    SplitText out;
    std::size_t begin = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        out.lines.push_back(s.substr(begin, i - begin));
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            out.ends.push_back(End::CrLf);
            i += 2;
        } else {
            out.ends.push_back(c == '\r' ? End::Cr : End::Lf);
            ++i;
        }
        begin = i;
    }
    if (begin < s.size()) {
        out.lines.push_back(s.substr(begin));
        out.ends.push_back(End::None);
    }
    return out;
}

LineEnds StyleOf(const std::vector<End>& ends) {
    End seen = End::None;
    for (End e : ends) {
        if (e == End::None) continue;
        if (seen == End::None) {
            seen = e;
        } else if (seen != e) {
            return LineEnds::Mixed;
        }
    }
    switch (seen) {
        case End::CrLf:
            return LineEnds::CrLf;
        case End::Lf:
            return LineEnds::Lf;
        case End::Cr:
            return LineEnds::Cr;
        case End::None:
            break;
    }
    return LineEnds::None;
}

std::uint64_t FirstDifference(std::string_view a, std::string_view b) {
    auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::uint64_t>(ia - a.begin());
}

// The line where an editor should open for a change at `row`: the added line itself, or
// for a removed line the line that now stands in its place.
std::size_t EditorLine(const std::vector<DiffLine>& lines, std::size_t row, std::size_t newCount) {
    const DiffLine& at = lines[row];
    if (at.kind == DiffLineKind::Added) return at.newLine;
    std::size_t before = 0;
    for (std::size_t i = row; i-- > 0;) {
        if (lines[i].newLine != 0) {
            before = lines[i].newLine;
            break;
        }
    }
    return std::min(before + 1, std::max<std::size_t>(newCount, 1));
}

}  // namespace

bool ContentDiff::IsBinary(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos) return true;
    return !text::IsValidCp932(bytes) && !text::IsValidUtf8(bytes);
}

TextEncoding ContentDiff::EncodingOf(std::string_view bytes) {
    if (!text::IsValidUtf8(bytes)) return TextEncoding::Cp932;
    // Japanese in UTF-8 is three bytes a character, and such runs often happen to read as
    // code page 932 as well (あい is three double-byte characters there). Code page 932 text
    // practically never holds a valid three-byte sequence, so one decides for UTF-8; so
    // does the byte order mark.
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0xE0) return TextEncoding::Utf8;
    }
    return text::IsValidCp932(bytes) ? TextEncoding::Cp932 : TextEncoding::Utf8;
}

std::string ContentDiff::DisplayText(std::string_view bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8 && text::IsValidUtf8(bytes)) return std::string(bytes);
    return text::ToUtf8(bytes);
}

ContentDiff ContentDiff::Compare(std::string_view before, std::string_view after,
                                 std::uint64_t maxComparisons) {
    ContentDiff d;
    d.oldSize = before.size();
    d.newSize = after.size();
    if (before == after) {
        d.kind = Kind::Identical;
        return d;
    }
    d.firstDifferentByte = FirstDifference(before, after);
    if (before.size() > kMaxBytes || after.size() > kMaxBytes) {
        d.kind = Kind::TooLarge;
        return d;
    }
    if (IsBinary(before) || IsBinary(after)) {
        d.kind = Kind::Binary;
        d.firstChangeLine = 1;
        return d;
    }
    d.oldEncoding = EncodingOf(before);
    d.newEncoding = EncodingOf(after);

    const SplitText a = Split(before);
    const SplitText b = Split(after);
    d.oldLineEnds = StyleOf(a.ends);
    d.newLineEnds = StyleOf(b.ends);
    d.oldEndsWithLineEnd = !a.ends.empty() && a.ends.back() != End::None;
    d.newEndsWithLineEnd = !b.ends.empty() && b.ends.back() != End::None;

    if (a.lines == b.lines) {
        d.kind = Kind::LineEndsOnly;
        d.lines.reserve(b.lines.size());
        bool found = false;
        for (std::size_t i = 0; i < b.lines.size(); ++i) {
            d.lines.push_back({DiffLineKind::Same, i + 1, i + 1, std::string(b.lines[i])});
            if (!found && a.ends[i] != b.ends[i]) {
                found = true;
                d.firstChangeRow = i;
                d.firstChangeLine = i + 1;
            }
        }
        return d;
    }

    const std::optional<std::vector<LineStep>> steps = DiffLines(a.lines, b.lines, maxComparisons);
    if (!steps) {
        d.kind = Kind::TooLarge;
        return d;
    }

    d.kind = Kind::Lines;
    d.lines.reserve(steps->size());
    bool found = false;
    for (const LineStep& s : *steps) {
        DiffLine line;
        if (s.oldIndex >= 0) line.oldLine = static_cast<std::size_t>(s.oldIndex) + 1;
        if (s.newIndex >= 0) line.newLine = static_cast<std::size_t>(s.newIndex) + 1;
        if (s.newIndex < 0) {
            line.kind = DiffLineKind::Removed;
            line.bytes = a.lines[line.oldLine - 1];
        } else {
            line.kind = s.oldIndex < 0 ? DiffLineKind::Added : DiffLineKind::Same;
            line.bytes = b.lines[line.newLine - 1];
        }
        if (!found && line.kind != DiffLineKind::Same) {
            found = true;
            d.firstChangeRow = d.lines.size();
        }
        d.lines.push_back(std::move(line));
    }
    d.firstChangeLine = EditorLine(d.lines, d.firstChangeRow, b.lines.size());
    return d;
}

}  // namespace tolmi
