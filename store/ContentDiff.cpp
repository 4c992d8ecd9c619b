/*
 * Compares a file's earlier and current bytes and builds the rows that a diff window shows.
 * Compare tries the cheap answers first (equal, too large, not text), then splits both sides into
 * lines, has DiffLines match them, and turns each step of that script into a row with its numbers,
 * line ends and partner. HideRows can later drop rows, and it renumbers what refers to row
 * positions. For two partnered rows, Characters decodes each line and CompareCharacters flags what
 * differs. Lines are matched by their bytes, characters by a key that does not depend on the
 * encoding.
 */
#include "store/ContentDiff.h"

#include <algorithm>
#include <optional>

#include "platform/Text.h"
#include "platform/TextValidity.h"
#include "store/LineDiff.h"

namespace tolmi {

namespace {

// The two vectors run in step: index i is the same line in both. The lines are views into the text
// given to Split, so they hold only while that text does.
struct SplitText {
    std::vector<std::string_view> lines;
    std::vector<LineEnds> ends;  // None only for a last line without an end
};

// "a\r\nb\rc" gives the lines a, b, c with the ends CrLf, Cr, None. Empty text gives no lines at
// all.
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
        // The pair is tested before a lone CR; taken singly, CR LF would end two lines and put an
        // empty one between them.
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            out.ends.push_back(LineEnds::CrLf);
            i += 2;
        } else {
            out.ends.push_back(c == '\r' ? LineEnds::Cr : LineEnds::Lf);
            ++i;
        }
        begin = i;
    }
    // After a final line end `begin` equals the size, so "a\n" is one line and not two.
    if (begin < s.size()) {
        out.lines.push_back(s.substr(begin));
        out.ends.push_back(LineEnds::None);
    }
    return out;
}

// An unfinished last line does not count as another style: CrLf, CrLf, None is CrLf. The result is
// None when no line has an end.
LineEnds StyleOf(const std::vector<LineEnds>& ends) {
    LineEnds seen = LineEnds::None;
    for (LineEnds e : ends) {
        if (e == LineEnds::None) continue;
        if (seen == LineEnds::None) {
            seen = e;
        } else if (seen != e) {
            return LineEnds::Mixed;
        }
    }
    return seen;
}

std::uint64_t FirstDifference(std::string_view a, std::string_view b) {
    // With both end iterators given, the search stops at the end of the shorter side: "abc"
    // against "abcd" gives 3.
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

constexpr char32_t kReplacement = 0xFFFD;
// Keys of bytes that are no character lie above every Unicode code point.
constexpr std::uint32_t kNoCharacter = 0x110000;

// The ranges follow the number of payload bits, six to each continuation byte: U+3042 becomes E3
// 81 82, and kReplacement becomes EF BF BD.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point that well-formed UTF-8 starts with.
char32_t FirstCodePoint(std::string_view utf8) {
    // The text must not be empty, since its first byte is read unchecked.
    const auto lead = static_cast<unsigned char>(utf8[0]);
    if (lead < 0x80) return lead;
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Masks off the length marker of the lead byte: 0x1F stays for two bytes, 0x0F for three, 0x07
    // for four.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && k < utf8.size(); ++k)
        c = (c << 6) | (static_cast<unsigned char>(utf8[k]) & 0x3F);
    return c;
}

// The bytes of the code page 932 character `s` starts with: two for a lead byte with its
// trail byte, else one.
std::size_t Cp932Length(std::string_view s) {
    // A lead byte without a proper trail byte counts alone, so the byte after it is read as a
    // character of its own.
    return s.size() >= 2 && text::IsLeadByte(static_cast<unsigned char>(s[0])) &&
                   text::IsTrailByte(static_cast<unsigned char>(s[1]))
               ? 2
               : 1;
}

// Big-endian, so 0x85 0x40 gives 0x8540. Characters passes at most two bytes, which keeps the sum
// with kNoCharacter well inside 32 bits.
std::uint32_t RawValue(std::string_view bytes) {
    std::uint32_t v = 0;
    for (char c : bytes) v = (v << 8) | static_cast<unsigned char>(c);
    return v;
}

// Line `i` of the before-copy, kept as line `j` of the file now.
DiffLine SameLine(const SplitText& a, const SplitText& b, std::size_t i, std::size_t j) {
    DiffLine line;
    // Script indices count from 0 and rows from 1, which leaves 0 free to mean that a side lacks
    // the line.
    line.oldLine = i + 1;
    line.newLine = j + 1;
    line.bytes = std::string(b.lines[j]);
    line.oldEnd = a.ends[i];
    line.newEnd = b.ends[j];
    return line;
}

// Within every run of changes, the first removed line with the first added one, and so on.
void PairChanges(std::vector<DiffLine>& lines) {
    std::size_t i = 0;
    while (i < lines.size()) {
        if (lines[i].kind == DiffLineKind::Same) {
            ++i;
            continue;
        }
        // Relies on the removed rows standing before the added ones in each run, the order
        // DiffLines delivers.
        std::size_t added = i;
        while (added < lines.size() && lines[added].kind == DiffLineKind::Removed) ++added;
        std::size_t end = added;
        while (end < lines.size() && lines[end].kind == DiffLineKind::Added) ++end;
        // With rows 4 to 6 removed and 7 and 8 added, 4 pairs with 7 and 5 with 8; row 6 keeps
        // kNoPartner.
        for (std::size_t k = 0; i + k < added && added + k < end; ++k) {
            lines[i + k].partner = added + k;
            lines[added + k].partner = i + k;
        }
        i = end;
    }
}

}  // namespace

bool ContentDiff::IsBinary(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos) return true;
    return !text::IsValidCp932(bytes) && !text::IsValidUtf8(bytes);
}

TextEncoding ContentDiff::EncodingOf(std::string_view bytes) {
    // True for an empty range as well, so an empty side is reported as Cp932, like pure ASCII.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !ascii && text::IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp932;
}

std::string ContentDiff::DisplayText(std::string_view bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Cp932) return text::ToUtf8(bytes);
    if (text::IsValidUtf8(bytes)) return std::string(bytes);
    // Only UTF-8 with stray bytes gets here: good characters are written back unchanged and each
    // bad one becomes U+FFFD.
    std::string out;
    for (const TextCharacter& c : Characters(bytes, encoding)) AppendUtf8(out, c.code);
    return out;
}

std::vector<TextCharacter> ContentDiff::Characters(std::string_view bytes, TextEncoding encoding) {
    std::vector<TextCharacter> out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        TextCharacter ch{i, 1, c, c};
        if (c >= 0x80) {
            const std::size_t length = encoding == TextEncoding::Cp932
                                           ? Cp932Length(bytes.substr(i))
                                           : text::Utf8CharLength(bytes, i);
            // A length of 0 marks a byte that starts no character. Taking at least one byte keeps
            // the loop moving.
            const std::string_view one = bytes.substr(i, std::max<std::size_t>(length, 1));
            std::string utf8;
            bool exact = length != 0;
            if (exact && encoding == TextEncoding::Cp932) {
                utf8 = text::ToUtf8(one, &exact);
            } else if (exact) {
                utf8 = std::string(one);
            }
            ch.length = one.size();
            if (exact) {
                ch.code = FirstCodePoint(utf8);
                // The code point as key lets sides in different encodings match: あ is 82 A0 in
                // code page 932 and E3 81 82 in UTF-8, and both give 0x3042.
                ch.key = ch.code;
            } else {
                ch.code = kReplacement;
                // A stray 0xFF gets the key 0x1100FF, so it equals neither another bad byte nor a
                // real U+FFFD in the text, though all are shown alike.
                ch.key = kNoCharacter + RawValue(one);
            }
        }
        out.push_back(ch);
        i += ch.length;
    }
    return out;
}

// Builds a full script of steps over both lines, then clears the flag of each character in a
// matching stretch worth keeping. The flags count characters, not bytes; TextCharacter::offset
// leads back to the bytes.
InlineChange ContentDiff::CompareCharacters(const std::vector<TextCharacter>& before,
                                            const std::vector<TextCharacter>& after,
                                            std::uint64_t maxComparisons) {
    std::vector<std::uint32_t> a;
    std::vector<std::uint32_t> b;
    a.reserve(before.size());
    b.reserve(after.size());
    for (const TextCharacter& c : before) a.push_back(c.key);
    for (const TextCharacter& c : after) b.push_back(c.key);

    // The edit that turns one line into the other, common head and tail included.
    std::vector<LineStep> steps;
    std::size_t head = 0;
    const std::size_t shorter = std::min(a.size(), b.size());
    while (head < shorter && a[head] == b[head]) ++head;
    // The bound keeps the tail from reusing characters of the head: "aa" against "aaa" has head 2
    // and tail 0, leaving one added character.
    std::size_t tail = 0;
    while (tail < shorter - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    for (std::size_t i = 0; i < head; ++i)
        steps.push_back({static_cast<std::ptrdiff_t>(i), static_cast<std::ptrdiff_t>(i)});
    const std::vector<std::uint32_t> midA(a.begin() + static_cast<std::ptrdiff_t>(head),
                                          a.end() - static_cast<std::ptrdiff_t>(tail));
    const std::vector<std::uint32_t> midB(b.begin() + static_cast<std::ptrdiff_t>(head),
                                          b.end() - static_cast<std::ptrdiff_t>(tail));
    if (!midA.empty() && !midB.empty()) {
        const std::optional<std::vector<LineStep>> script = DiffIds(midA, midB, maxComparisons);
        // The comparison budget ran out; empty flags leave the marking to the whole line.
        if (!script) return {};
        // The script counts from the start of the middle parts, so real indices move by the head,
        // while -1 has to stay -1 to mean a missing side.
        const auto shift = static_cast<std::ptrdiff_t>(head);
        for (const LineStep& s : *script) {
            steps.push_back({s.oldIndex < 0 ? -1 : s.oldIndex + shift,
                             s.newIndex < 0 ? -1 : s.newIndex + shift});
        }
    } else {
        for (std::size_t i = 0; i < midA.size(); ++i)
            steps.push_back({static_cast<std::ptrdiff_t>(head + i), -1});
        for (std::size_t j = 0; j < midB.size(); ++j)
            steps.push_back({-1, static_cast<std::ptrdiff_t>(head + j)});
    }
    // Counting down puts the tail pairs in ascending order, as the steps before them are.
    for (std::size_t k = tail; k > 0; --k) {
        steps.push_back(
            {static_cast<std::ptrdiff_t>(a.size() - k), static_cast<std::ptrdiff_t>(b.size() - k)});
    }

    // A character or two that happen to match in the middle of a rewritten word are no
    // help to a reader: they count as changed with the word around them.
    constexpr std::size_t kShortestKept = 3;
    InlineChange out;
    out.oldChanged.assign(a.size(), true);
    out.newChanged.assign(b.size(), true);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < steps.size();) {
        if (steps[i].oldIndex < 0 || steps[i].newIndex < 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < steps.size() && steps[end].oldIndex >= 0 && steps[end].newIndex >= 0) ++end;
        // A matching stretch at either end of the line is kept however short; only one with
        // changes on both sides must reach kShortestKept. For "foo1ab2bar" against "foo3ab4bar",
        // foo and bar stay unmarked, while "ab" is marked along with the digits.
        const bool between = i > 0 && end < steps.size();
        if (!between || end - i >= kShortestKept) {
            for (std::size_t k = i; k < end; ++k) {
                out.oldChanged[static_cast<std::size_t>(steps[k].oldIndex)] = false;
                out.newChanged[static_cast<std::size_t>(steps[k].newIndex)] = false;
            }
            kept += end - i;
        }
        i = end;
    }
    if (kept == 0) return {};
    return out;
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
    // Set before the early returns below, so TooLarge and Binary results carry it too.
    d.firstDifferentByte = FirstDifference(before, after);
    if (before.size() > kMaxBytes || after.size() > kMaxBytes) {
        d.kind = Kind::TooLarge;
        return d;
    }
    if (IsBinary(before) || IsBinary(after)) {
        d.kind = Kind::Binary;
        // There are no rows to derive a line from, so an editor opens at the top.
        d.firstChangeLine = 1;
        return d;
    }
    // Each side is judged by itself, as the encoding may have changed in between. It does not
    // affect the matching: a non-ASCII line saved in another encoding has other bytes and shows as
    // changed.
    d.oldEncoding = EncodingOf(before);
    d.newEncoding = EncodingOf(after);

    const SplitText a = Split(before);
    const SplitText b = Split(after);
    d.oldLineEnds = StyleOf(a.ends);
    d.newLineEnds = StyleOf(b.ends);
    d.oldEndsWithLineEnd = !a.ends.empty() && a.ends.back() != LineEnds::None;
    d.newEndsWithLineEnd = !b.ends.empty() && b.ends.back() != LineEnds::None;

    // The bytes are known to differ here, so equal lines mean that at least one end differs, if
    // only the last: "a" against "a\n".
    if (a.lines == b.lines) {
        d.kind = Kind::LineEndsOnly;
        d.lines.reserve(b.lines.size());
        bool found = false;
        for (std::size_t i = 0; i < b.lines.size(); ++i) {
            d.lines.push_back(SameLine(a, b, i, i));
            if (!found && a.ends[i] != b.ends[i]) {
                found = true;
                d.firstChangeRow = i;
                d.firstChangeLine = i + 1;
            }
        }
        return d;
    }

    const std::optional<std::vector<LineStep>> steps = DiffLines(a.lines, b.lines, maxComparisons);
    // No script means no rows; the encodings and line ends found above stay set.
    if (!steps) {
        d.kind = Kind::TooLarge;
        return d;
    }

    d.kind = Kind::Lines;
    d.lines.reserve(steps->size());
    bool found = false;
    for (const LineStep& s : *steps) {
        DiffLine line;
        if (s.oldIndex >= 0 && s.newIndex >= 0) {
            line = SameLine(a, b, static_cast<std::size_t>(s.oldIndex),
                            static_cast<std::size_t>(s.newIndex));
        } else if (s.newIndex < 0) {
            line.kind = DiffLineKind::Removed;
            line.oldLine = static_cast<std::size_t>(s.oldIndex) + 1;
            line.oldEnd = a.ends[line.oldLine - 1];
            line.bytes = a.lines[line.oldLine - 1];
        } else {
            line.kind = DiffLineKind::Added;
            line.newLine = static_cast<std::size_t>(s.newIndex) + 1;
            line.newEnd = b.ends[line.newLine - 1];
            line.bytes = b.lines[line.newLine - 1];
        }
        if (!found && line.kind != DiffLineKind::Same) {
            found = true;
            // The size before the push is the row this line is about to get.
            d.firstChangeRow = d.lines.size();
        }
        d.lines.push_back(std::move(line));
    }
    // Partners are row numbers, so pairing waits until every row is in place.
    PairChanges(d.lines);
    d.firstChangeLine = EditorLine(d.lines, d.firstChangeRow, b.lines.size());
    return d;
}

void ContentDiff::HideRows(const std::vector<bool>& hide) {
    if (kind != Kind::Lines) return;
    // Maps old rows to new ones. A hidden row keeps kNoPartner, so looking up a hidden partner
    // clears the link by itself: hiding row 1 of four gives 0, kNoPartner, 1, 2.
    std::vector<std::size_t> rowOf(lines.size(), DiffLine::kNoPartner);
    std::vector<DiffLine> kept;
    std::size_t newCount = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Counted before the skip, because a hidden line still stands in the file and EditorLine
        // needs the file's real length.
        if (lines[i].newLine != 0) newCount = std::max(newCount, lines[i].newLine);
        if (i < hide.size() && hide[i]) continue;
        rowOf[i] = kept.size();
        kept.push_back(std::move(lines[i]));
    }
    for (DiffLine& line : kept) {
        // Done after the loop: the partner of a removed row lies further down and has no new
        // number until then.
        if (line.partner != DiffLine::kNoPartner) line.partner = rowOf[line.partner];
    }
    lines = std::move(kept);
    // If no changed row is left, both stay 0, while `kind` remains Lines.
    firstChangeRow = 0;
    firstChangeLine = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != DiffLineKind::Same) {
            firstChangeRow = i;
            firstChangeLine = EditorLine(lines, i, newCount);
            break;
        }
    }
}

}  // namespace tolmi
