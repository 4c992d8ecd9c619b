/*
 * Merges two reports' rows by name in one descending pass and gives each row, or each pair of
 * rows, a line with a code. The overload for two reports only makes views and hands them to the
 * span overload, which does the work; RefusalText and WarningTexts later put the flags it set into
 * words. Both lists have to be in the descending order of CompareNames, or equal names pass each
 * other unpaired. The lines hold row indices and name views, so the rows' text has to outlive the
 * result.
 */
#include "monitor/ReportComparison.h"

#include <algorithm>

#include "monitor/ReportTexts.h"
#include "monitor/Snapshot.h"

namespace tolmi {

namespace {

// The kind outranks the time: rows of different kinds give KindDiffers even where their times
// agree. Times are compared in nanoseconds, so two rows with the same listed text, which shows
// whole seconds, can still differ.
CompareCode CodeOf(const ReportRowView& a, const ReportRowView& b) {
    if (a.kind != b.kind) return CompareCode::KindDiffers;
    return a.mtimeNs == b.mtimeNs ? CompareCode::Same : CompareCode::TimeDiffers;
}

}  // namespace

ReportComparison ReportComparison::Of(const RunReport& a, const RunReport& b) {
    // The vectors of views die with this statement. That does no harm to the lines, whose names
    // look at the strings of `a.rows` and `b.rows` and not at the views themselves.
    return Of(a, ViewsOf(a.rows), b, ViewsOf(b.rows));
}

ReportComparison ReportComparison::Of(const RunReport& a, std::span<const ReportRowView> ra,
                                      const RunReport& b, std::span<const ReportRowView> rb) {
    ReportComparison c;
    if (a.dirPart != b.dirPart) {
        c.refused = true;
        return c;
    }
    c.fieldsDiffer = a.field != b.field;
    c.excludesDiffer = a.excludes != b.excludes;

    auto add = [&c](CompareCode code, std::string_view name, std::optional<std::size_t> i,
                    std::optional<std::size_t> j) {
        c.lines.push_back({code, name, i, j});
    };
    c.lines.reserve(ra.size() + rb.size());
    std::size_t i = 0, j = 0;
    // With c, a in run A and b, a in run B, the pass gives c as OnlyA, b as OnlyB and then a as
    // one pair.
    while (i < ra.size() || j < rb.size()) {
        // A list that has run out stands for the empty text, below every name.
        const int order = i == ra.size()   ? -1
                          : j == rb.size() ? 1
                                           : CompareNames(ra[i].name, rb[j].name);
        if (order > 0) {
            add(CompareCode::OnlyA, ra[i].name, i, std::nullopt);
            ++i;
            continue;
        }
        if (order < 0) {
            add(CompareCode::OnlyB, rb[j].name, std::nullopt, j);
            ++j;
            continue;
        }
        // Rows of one name: one each by far the most often; case twins (Setup.ini beside
        // setup.ini) pair by their host files, and what is left over is in one run only.
        std::size_t endA = i + 1;
        while (endA < ra.size() && ra[endA].name == ra[i].name) ++endA;
        std::size_t endB = j + 1;
        while (endB < rb.size() && rb[endB].name == rb[j].name) ++endB;
        // A single row on each side pairs without a look at the host paths, so a file whose host
        // spelling changed between the runs is still one file.
        if (endA - i == 1 && endB - j == 1) {
            add(CodeOf(ra[i], rb[j]), ra[i].name, i, j);
        } else {
            std::vector<bool> pairedB(endB - j, false);
            // Pairs go out in run A's order, with B's leftovers after them. `pairedB` keeps one
            // row of B from serving two rows of A; the nested search stays within the rows of one
            // name.
            for (std::size_t x = i; x < endA; ++x) {
                std::optional<std::size_t> partner;
                for (std::size_t y = j; y < endB && !partner; ++y) {
                    if (!pairedB[y - j] &&
                        ra[x].HostPath(a.hostDir) == rb[y].HostPath(b.hostDir)) {
                        partner = y;
                    }
                }
                if (partner) {
                    pairedB[*partner - j] = true;
                    add(CodeOf(ra[x], rb[*partner]), ra[x].name, x, partner);
                } else {
                    add(CompareCode::OnlyA, ra[x].name, x, std::nullopt);
                }
            }
            for (std::size_t y = j; y < endB; ++y) {
                if (!pairedB[y - j]) add(CompareCode::OnlyB, rb[y].name, std::nullopt, y);
            }
        }
        i = endA;
        j = endB;
    }
    // Lines of one name stand next to each other, so a look at the last candidate is enough to
    // keep case twins from entering a name twice.
    for (const ComparisonLine& line : c.lines) {
        if (line.a && line.b && ra[*line.a].kind == RowKind::Updated &&
            rb[*line.b].kind == RowKind::Updated &&
            (c.excludeCandidates.empty() || c.excludeCandidates.back() != line.name)) {
            c.excludeCandidates.emplace_back(line.name);
        }
    }
    return c;
}

std::size_t ReportComparison::Count(CompareCode code) const {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [code](const ComparisonLine& l) { return l.code == code; }));
}

const char* CodeMark(CompareCode code) {
    switch (code) {
        case CompareCode::Same:
            return "=";
        case CompareCode::TimeDiffers:
            return "~";
        case CompareCode::KindDiffers:
            return "\xE2\x89\xA0";
        case CompareCode::OnlyA:
            return "<";
        case CompareCode::OnlyB:
            break;
    }
    return ">";
}

std::string RefusalText(const RunReport& a, const RunReport& b) {
    const ReportTexts& t = RT();
    return t.compareRefused + "\n" + t.runA + a.dirPart + "\n" + t.runB + b.dirPart;
}

std::vector<std::string> WarningTexts(const ReportComparison& comparison, const RunReport& a,
                                      const RunReport& b) {
    const ReportTexts& t = RT();
    std::vector<std::string> warnings;
    if (comparison.fieldsDiffer) {
        warnings.push_back(t.fieldsDiffer + "\n" + t.runA + a.field + "\n" + t.runB + b.field);
    }
    if (comparison.excludesDiffer) warnings.push_back(t.excludesDiffer);
    return warnings;
}

}  // namespace tolmi
