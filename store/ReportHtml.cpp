/*
 * Writes a run's report, or the comparison of two runs, as one self-contained HTML page held in a
 * string. Head opens the page and kTail closes it, with tables, lists and diff sections appended
 * in reading order between them. Names, paths, notes and file lines pass once through Esc or
 * EscCp932 before they reach Cell or a tag; which of the two depends on whether the text is UTF-8
 * or CP932. File contents come from the caller's functions, asked row by row, and their diffs are
 * gathered apart so that their heading appears only when there is something under it.
 */
#include "store/ReportHtml.h"

#include <cstdio>

#include "monitor/ReportJson.h"
#include "monitor/ReportTexts.h"
#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/TextValidity.h"
#include "store/ContentChange.h"

namespace tolmi {

namespace {

// Colours for the kinds and codes; every line also carries its word or mark, for readers who
// cannot tell the colours apart.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:1.5em}"
    "table{border-collapse:collapse}"
    "td,th{border:1px solid #bbb;padding:.15em .5em;text-align:left;vertical-align:top}"
    ".path,.line{font-family:monospace;white-space:pre-wrap}"
    ".added,.code-gt{background:#e6ffe6}.deleted,.code-lt{background:#ffe6e6}"
    ".updated,.code-tilde{background:#fff6d6}.code-ne{background:#f0e0ff}"
    "tr.rm td.line{background:#ffe6e6}tr.add td.line{background:#e6ffe6}"
    "tr.rm mark{background:#ffb3b3}tr.add mark{background:#a6f0a6}"
    ".num{color:#777;text-align:right}";

// Text for the page: the five markup characters as entities, and what a page cannot hold
// (a control character, a byte that is not UTF-8, U+FFFE and U+FFFF) as a visible \xNN, so
// that nothing can end an element or be taken for markup. A tab stays a tab only where
// `keepTabs` (a line of a file) and is shown as \x09 elsewhere (a name).
std::string Esc(std::string_view utf8, bool keepTabs = false) {
    std::string out;
    out.reserve(utf8.size());
    auto visible = [&out](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        out += buf;
    };
    // `i` moves by whole characters, so a byte inside a multi-byte character is never mistaken for
    // markup.
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = text::Utf8CharLength(utf8, i);
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Length 0 marks a byte that starts no valid character. Stepping on by one byte lets the
        // text after it be read normally: "a", the byte FF, "b" becomes a\xFFb.
        if (n == 0) {
            visible(c);
            ++i;
            continue;
        }
        // U+FFFE and U+FFFF are the valid sequences EF BF BE and EF BF BF, so the length test
        // above lets them through and they are caught here. U+FFFE comes out as \xEF\xBF\xBE.
        if (n == 3 && c == 0xEF && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
            static_cast<unsigned char>(utf8[i + 2]) >= 0xBE) {
            for (std::size_t k = 0; k < 3; ++k) visible(static_cast<unsigned char>(utf8[i + k]));
            i += 3;
            continue;
        }
        if (n == 1) {
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                case '\'':
                    out += "&#39;";
                    break;
                default:
                    // A line feed becomes \x0A here even with `keepTabs`, which spares the tab
                    // alone.
                    if ((c < 0x20 && !(keepTabs && c == '\t')) || c == 0x7F) {
                        visible(c);
                    } else {
                        out += static_cast<char>(c);
                    }
            }
        } else {
            out.append(utf8.substr(i, n));
        }
        i += n;
    }
    return out;
}

// Converts first and escapes second: Esc reads its input as UTF-8 and would show the bytes of a
// CP932 double-byte character as \xNN. Joined texts must be CP932 throughout before they come
// here.
std::string EscCp932(std::string_view cp932) {
    return Esc(text::ToUtf8(cp932));
}

// "code-eq" has no rule in kStyle, so such rows stay uncoloured. OnlyB leaves the switch for the
// shared return at the end.
const char* CodeClass(CompareCode code) {
    switch (code) {
        case CompareCode::Same:
            return "code-eq";
        case CompareCode::TimeDiffers:
            return "code-tilde";
        case CompareCode::KindDiffers:
            return "code-ne";
        case CompareCode::OnlyA:
            return "code-lt";
        case CompareCode::OnlyB:
            break;
    }
    return "code-gt";
}

// Puts both arguments in as they are: `escaped` must have gone through Esc or EscCp932 already, a
// second pass would show its entities as text, and `cls` must be a plain class name.
std::string Cell(const std::string& escaped, const char* cls = nullptr) {
    if (cls == nullptr) return "<td>" + escaped + "</td>";
    return std::string("<td class=\"") + cls + "\">" + escaped + "</td>";
}

// The tags are written so that the page also reads as XML: the namespace is given and empty
// elements are closed. kStyle goes in unescaped, which works because it holds neither "<" nor "&".
std::string Head(const std::string& titleCp932) {
    return "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"ja\" "
           "xml:lang=\"ja\">\n<head>\n<meta charset=\"UTF-8\"/>\n<title>" +
           EscCp932(titleCp932) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" +
           EscCp932(titleCp932) + "</h1>\n";
}

// Closes what Head opened; each return of the two page functions has to append it.
constexpr const char* kTail = "</body>\n</html>\n";

std::string RunFacts(const RunReport& r) {
    const ReportTexts& t = RT();
    return "<p>" + EscCp932(JapaneseTexts().logTarget + r.field) + "<br/>" + EscCp932(t.directory + r.dirPart) +
           "<br/>" + EscCp932(t.started + r.startTime) + "<br/>" +
           EscCp932(t.stopped + r.stopTime) + "</p>\n";
}

// No items means no heading either, so callers may pass an empty list without a test.
std::string List(const std::string& headingCp932, const std::vector<std::string>& itemsCp932) {
    if (itemsCp932.empty()) return {};
    std::string out = "<h2>" + EscCp932(headingCp932) + "</h2>\n<ul>\n";
    for (const std::string& item : itemsCp932) out += "<li>" + EscCp932(item) + "</li>\n";
    return out + "</ul>\n";
}

// The two contents may differ in encoding. A removed line exists in the old one only; added and
// unchanged lines are read in the new one's.
TextEncoding EncodingOf(const ContentDiff& d, const DiffLine& line) {
    return line.kind == DiffLineKind::Removed ? d.oldEncoding : d.newEncoding;
}

// A line of the diff for the page, the characters that changed against the line it pairs
// with marked, as the diff window marks them.
std::string LineText(const ContentDiff& d, const DiffLine& line) {
    const TextEncoding encoding = EncodingOf(d, line);
    // A line without a partner has nothing to be compared with and is shown whole, without marks.
    if (line.partner == DiffLine::kNoPartner) {
        return Esc(ContentDiff::DisplayText(line.bytes, encoding), true);
    }
    const DiffLine& other = d.lines[line.partner];
    const std::vector<TextCharacter> chars = ContentDiff::Characters(line.bytes, encoding);
    const std::vector<TextCharacter> otherChars =
        ContentDiff::Characters(other.bytes, EncodingOf(d, other));
    // CompareCharacters takes the old line first, so the arguments are swapped by kind, and the
    // flags are then taken from the side this line stands on.
    const bool removed = line.kind == DiffLineKind::Removed;
    const InlineChange inl = removed ? ContentDiff::CompareCharacters(chars, otherChars)
                                     : ContentDiff::CompareCharacters(otherChars, chars);
    const std::vector<bool>& changed = removed ? inl.oldChanged : inl.newChanged;
    std::string out;
    bool open = false;
    // Opens or closes the mark only where the flag changes, so a run of changed characters shares
    // one element. For "abc" with the last flag set, this gives ab<mark>c, and the closing tag
    // follows after the loop.
    for (std::size_t i = 0; i < chars.size(); ++i) {
        // A character beyond the end of the flags counts as unchanged.
        const bool mark = i < changed.size() && changed[i];
        if (mark != open) {
            out += mark ? "<mark>" : "</mark>";
            open = mark;
        }
        // Offset and length count bytes of the raw line, not of its displayed text, so the piece
        // is cut first and decoded afterwards.
        const std::string_view piece =
            std::string_view(line.bytes).substr(chars[i].offset, chars[i].length);
        out += Esc(ContentDiff::DisplayText(piece, encoding), true);
    }
    // A change that reaches the end of the line is still open here, and the cell must not close
    // around an open mark.
    if (open) out += "</mark>";
    return out;
}

// The line diff of two contents, with the notes the diff window gives above it.
std::string DiffSection(const std::string& headingUtf8, std::string_view before,
                        std::string_view after) {
    // The bytes come straight from the caller, so an empty StoredCopy fills the place of a copy's
    // facts.
    const ContentChange change = ContentChange::FromBytes(StoredCopy{}, before, after);
    std::string out = "<h3 class=\"path\">" + Esc(headingUtf8) + "</h3>\n";
    for (const std::string& note : change.Notes()) out += "<p>" + EscCp932(note) + "</p>\n";
    // Contents without lines to show keep their heading and notes, so the reader learns why there
    // is no table.
    if (!change.HasLines()) return out;
    const ContentDiff& d = change.diff;
    out += "<table class=\"diff\">\n";
    for (const DiffLine& line : d.lines) {
        const char* cls = line.kind == DiffLineKind::Removed ? "rm"
                          : line.kind == DiffLineKind::Added ? "add"
                                                             : "same";
        const char* mark = line.kind == DiffLineKind::Removed ? "-"
                           : line.kind == DiffLineKind::Added ? "+"
                                                              : " ";
        // Line number 0 means the line is not on that side and gives an empty cell: oldLine 12
        // with newLine 0 shows 12, then nothing. The mark column tells the kinds apart without
        // colour.
        out += std::string("<tr class=\"") + cls + "\">" +
               Cell(line.oldLine ? std::to_string(line.oldLine) : "", "num") +
               Cell(line.newLine ? std::to_string(line.newLine) : "", "num") + Cell(mark, "line") +
               Cell(LineText(d, line), "line") + "</tr>\n";
    }
    return out + "</table>\n";
}

// The tags are joined while still CP932 and escaped once at the end; a row with none of them gives
// an empty cell.
std::string Tags(const ReportRow& row) {
    const ReportTexts& t = RT();
    std::string tags;
    auto add = [&tags](const std::string& s) { tags += (tags.empty() ? "" : ", ") + s; };
    if (row.done) add(t.tagDone);
    if (row.contentOnly) add(t.tagContent);
    if (!row.exactName) add(t.tagSubstitute);
    return EscCp932(tags);
}

}  // namespace

std::string ReportHtml(const RunReport& report, const RowContentsOf& contents) {
    const ReportTexts& t = RT();
    std::string out = Head(t.pageTitle) + RunFacts(report);
    if (report.rows.empty()) {
        out += "<p>" + EscCp932(JapaneseTexts().noChanges) + "</p>\n";
    } else {
        out += "<table class=\"rows\">\n<thead><tr><th>" + EscCp932(t.columnKind) + "</th><th>" +
               EscCp932(t.columnName) + "</th><th>" + EscCp932(t.columnTime) + "</th><th>" +
               EscCp932(t.columnHostPath) + "</th><th>" + EscCp932(t.columnTags) +
               "</th></tr></thead>\n<tbody>\n";
        for (const ReportRow& row : report.rows) {
            // The row's name is CP932, while its time and host path are UTF-8, hence the two
            // escapers side by side. A row already undone gets the deleted mark before its kind.
            out += std::string("<tr class=\"") + KindName(row.kind) + "\">" +
                   Cell(EscCp932(row.done ? JapaneseTexts().deletedMark + KindWord(row.kind)
                                          : KindWord(row.kind))) +
                   Cell(EscCp932(row.name), "path") + Cell(Esc(row.time)) +
                   Cell(Esc(row.hostPath), "path") + Cell(Tags(row)) + "</tr>\n";
        }
        out += "</tbody>\n</table>\n";
    }
    std::vector<std::string> sysfiles;
    for (const StartupFileChange& change : report.sysfiles) {
        sysfiles.push_back(change.line != 0
                               ? change.file + JapaneseTexts().changedAt + " " + std::to_string(change.line) +
                                     JapaneseTexts().changedAtSuffix
                               : change.file + JapaneseTexts().cannotCompare + " " + change.problem);
    }
    out += List(t.startupFiles, sysfiles);
    out += List(t.excludes, report.excludes);
    out += List(t.excluded, report.excluded);
    out += List(t.unreadable, report.unreadable);
    if (!report.incomplete.empty()) out += List(t.incomplete, report.incomplete);

    std::string diffs;
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
        const ReportRow& row = report.rows[i];
        // Contents are asked for updated rows only. `contents` may be an empty function, which
        // would throw if called, so it is tested first.
        if (row.kind != RowKind::Updated || !contents) continue;
        const RowContents c = contents(i);
        // A diff needs both sides; a row with one of them missing stays in the table above but
        // gets no section.
        if (!c.before || !c.after) continue;
        diffs += DiffSection(report.RelativePath(row), *c.before, *c.after);
    }
    if (!diffs.empty()) out += "<h2>" + EscCp932(t.contentChanges) + "</h2>\n" + diffs;
    return out + kTail;
}

std::string ComparisonHtml(const ReportComparison& comparison, const RunReport& a,
                           const RunReport& b, const RowContentsOf& contentsA,
                           const RowContentsOf& contentsB) {
    const ReportTexts& t = RT();
    std::string out = Head(t.comparisonTitle);
    out += "<h2>" + EscCp932(t.runA) + "</h2>\n" + RunFacts(a);
    out += "<h2>" + EscCp932(t.runB) + "</h2>\n" + RunFacts(b);
    // A refused comparison still shows the facts of both runs, so the reader can see what was set
    // against what, but neither table nor diffs.
    if (comparison.refused) {
        out += "<p class=\"warning\">" + EscCp932(RefusalText(a, b)) + "</p>\n";
        return out + kTail;
    }
    for (const std::string& warning : WarningTexts(comparison, a, b)) {
        out += "<p class=\"warning\">" + EscCp932(warning) + "</p>\n";
    }
    if (comparison.lines.empty()) {
        out += "<p>" + EscCp932(t.noDifference) + "</p>\n";
    } else {
        const std::string kind = EscCp932(t.columnKind);
        const std::string time = EscCp932(t.columnTime);
        out += "<table class=\"comparison\">\n<thead><tr><th>" + EscCp932(t.columnCode) +
               "</th><th>A " + kind + "</th><th>A " + time + "</th><th>" + EscCp932(t.columnName) +
               "</th><th>B " + kind + "</th><th>B " + time + "</th></tr></thead>\n<tbody>\n";
        // A run without the row still fills its two cells. That keeps six columns in each line:
        // the code, two for A, the name, two for B.
        auto side = [](const RunReport& r, const std::optional<std::size_t>& row) {
            if (!row) return Cell("") + Cell("");
            const ReportRow& x = r.rows[*row];
            return Cell(EscCp932(KindWord(x.kind)), KindName(x.kind)) + Cell(Esc(x.time));
        };
        for (const ComparisonLine& line : comparison.lines) {
            out += std::string("<tr class=\"") + CodeClass(line.code) + "\">" +
                   Cell(Esc(CodeMark(line.code))) + side(a, line.a) +
                   Cell(EscCp932(line.name), "path") + side(b, line.b) + "</tr>\n";
        }
        out += "</tbody>\n</table>\n";
    }
    out += List(t.excludeCandidates, comparison.excludeCandidates);

    std::string diffs;
    for (const ComparisonLine& line : comparison.lines) {
        // The codes left out are equal rows and rows found in one run only, neither of which has
        // two differing results to compare.
        if (line.code != CompareCode::TimeDiffers && line.code != CompareCode::KindDiffers)
            continue;
        // Each function is asked with its own run's row index: the same file may be row 4 in A and
        // row 7 in B.
        if (!line.a || !line.b || !contentsA || !contentsB) continue;
        const RowContents ca = contentsA(*line.a);
        const RowContents cb = contentsB(*line.b);
        // The same content in both runs has no lines to show.
        if (!ca.after || !cb.after || *ca.after == *cb.after) continue;
        // Sets the two results against each other, not before against after: removed lines are
        // what A's run left in the file, added lines what B's left. The heading takes B's path.
        diffs += DiffSection(b.RelativePath(b.rows[*line.b]), *ca.after, *cb.after);
    }
    if (!diffs.empty()) out += "<h2>" + EscCp932(t.contentChanges) + "</h2>\n" + diffs;
    return out + kTail;
}

}  // namespace tolmi
