#include "store/UnifiedDiff.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "store/ContentDiff.h"
#include "store/LineDiff.h"

namespace tolmi {

namespace {

constexpr std::ptrdiff_t kContext = 3;

// Lines as `patch` reads them: up to and including each line feed, the last one without
// it when the file does not end in one. A carriage return is part of its line.
std::vector<std::string_view> LinesOf(std::string_view s) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t end = s.find('\n', begin);
        end = end == std::string_view::npos ? s.size() : end + 1;
        lines.push_back(s.substr(begin, end - begin));
        begin = end;
    }
    return lines;
}

// A name as `diff` writes it: as it is, or in double quotes with C escapes when it holds a
// blank, a control character, a quote or a backslash, which the header could not hold.
std::string HeaderName(std::string_view path) {
    const bool plain = std::none_of(path.begin(), path.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7F || c == '"' || c == '\\';
    });
    if (plain) return std::string(path);
    std::string out = "\"";
    for (char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char octal[8];
                    std::snprintf(octal, sizeof octal, "\\%03o", c);
                    out += octal;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

void Line(std::string& out, char mark, std::string_view line) {
    out += mark;
    if (!line.empty() && line.back() == '\n') {
        out.append(line);
    } else {
        out.append(line).append("\n\\ No newline at end of file\n");
    }
}

std::string Range(std::ptrdiff_t before, std::ptrdiff_t count) {
    // An empty side names the line after which the other side's lines go.
    std::string s = std::to_string(count == 0 ? before : before + 1);
    if (count != 1) s += "," + std::to_string(count);
    return s;
}

}  // namespace

std::string UnifiedFileDiff(std::string_view path, std::string_view before,
                            std::string_view after) {
    if (before == after) return {};
    const std::vector<std::string_view> a = LinesOf(before);
    const std::vector<std::string_view> b = LinesOf(after);
    std::vector<LineStep> steps;
    if (auto found = DiffLines(a, b, ContentDiff::kMaxComparisons)) {
        steps = std::move(*found);
    } else {
        // Past the diff's budget the file is given as removed and written anew: a larger
        // patch, still one that gives the new file exactly.
        for (std::size_t i = 0; i < a.size(); ++i)
            steps.push_back({static_cast<std::ptrdiff_t>(i), -1});
        for (std::size_t j = 0; j < b.size(); ++j)
            steps.push_back({-1, static_cast<std::ptrdiff_t>(j)});
    }
    auto isChange = [&steps](std::ptrdiff_t k) {
        return steps[static_cast<std::size_t>(k)].oldIndex < 0 ||
               steps[static_cast<std::size_t>(k)].newIndex < 0;
    };
    const auto size = static_cast<std::ptrdiff_t>(steps.size());

    std::string out = "--- " + HeaderName(path) + "\n+++ " + HeaderName(path) + "\n";
    // Lines of each side before step k.
    std::ptrdiff_t oldSeen = 0, newSeen = 0, k = 0;
    auto advance = [&](std::ptrdiff_t to) {
        for (; k < to; ++k) {
            oldSeen += steps[static_cast<std::size_t>(k)].oldIndex >= 0 ? 1 : 0;
            newSeen += steps[static_cast<std::size_t>(k)].newIndex >= 0 ? 1 : 0;
        }
    };
    std::ptrdiff_t next = 0;
    while (true) {
        while (next < size && !isChange(next)) ++next;
        if (next == size) break;
        // A hunk: from this change with its context, taking in every change whose context
        // touches the last one's.
        const std::ptrdiff_t begin = std::max(k, next - kContext);
        std::ptrdiff_t last = next;
        for (std::ptrdiff_t j = next + 1; j < size && j - last - 1 <= 2 * kContext; ++j) {
            if (isChange(j)) last = j;
        }
        const std::ptrdiff_t end = std::min(size, last + 1 + kContext);
        advance(begin);
        std::ptrdiff_t oldCount = 0, newCount = 0;
        std::string body;
        for (std::ptrdiff_t j = begin; j < end; ++j) {
            const LineStep& s = steps[static_cast<std::size_t>(j)];
            if (s.oldIndex >= 0 && s.newIndex >= 0) {
                Line(body, ' ', b[static_cast<std::size_t>(s.newIndex)]);
            } else if (s.oldIndex >= 0) {
                Line(body, '-', a[static_cast<std::size_t>(s.oldIndex)]);
            } else {
                Line(body, '+', b[static_cast<std::size_t>(s.newIndex)]);
            }
            oldCount += s.oldIndex >= 0 ? 1 : 0;
            newCount += s.newIndex >= 0 ? 1 : 0;
        }
        out += "@@ -" + Range(oldSeen, oldCount) + " +" + Range(newSeen, newCount) + " @@\n" + body;
        advance(end);
        next = end;
    }
    return out;
}

std::string UnifiedDiff(const RunReport& report, const RowContentsOf& contents) {
    std::string out;
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
        const ReportRow& row = report.rows[i];
        if (row.kind != RowKind::Updated) continue;
        const RowContents c = contents(i);
        if (!c.before || !c.after) continue;
        if (ContentDiff::IsBinary(*c.before) || ContentDiff::IsBinary(*c.after)) continue;
        out += UnifiedFileDiff(report.RelativePath(row), *c.before, *c.after);
    }
    return out;
}

}  // namespace tolmi
