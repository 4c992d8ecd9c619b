/*
 * Turns a finished comparison of two runs into UTF-8 text or one JSON object. The overloads that
 * take only the reports make row views with ViewsOf and pass them on. Text of either kind ends in
 * WriteComparisonText, which hands `write` the heading first, then the lines in blocks, then the
 * closing notes, and stops at the first false. A comparison line refers to its rows by index, so
 * the spans given must be those the comparison was made from.
 */
#include "monitor/ComparisonExport.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "monitor/JsonWriter.h"
#include "monitor/ReportJson.h"
#include "monitor/ReportText.h"
#include "monitor/ReportTexts.h"
#include "monitor/Texts.h"
#include "platform/DirectorySearch.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

// The result is CP932 still; the caller gathers such lines and converts them together.
std::string RunLine(const std::string& label, const RunReport& r) {
    return label + r.startTime + JapaneseTexts().logWave + r.stopTime + "  " + r.field;
}

}  // namespace

std::string ComparisonText(const ReportComparison& comparison, const RunReport& a,
                           const RunReport& b) {
    return ComparisonText(comparison, a, ViewsOf(a.rows), b, ViewsOf(b.rows));
}

std::string ComparisonText(const ReportComparison& comparison, const RunReport& a,
                           std::span<const ReportRowView> rowsA, const RunReport& b,
                           std::span<const ReportRowView> rowsB) {
    std::string whole;
    // Only a first guess at the size: longer lines make the string grow as usual.
    whole.reserve(comparison.lines.size() * 64);
    // Appending never reports failure, so the result of the call needs no look.
    WriteComparisonText(comparison, a, rowsA, b, rowsB, [&whole](std::string_view piece) {
        whole.append(piece);
        return true;
    });
    return whole;
}

bool WriteComparisonText(const ReportComparison& comparison, const RunReport& a,
                         std::span<const ReportRowView> rowsA, const RunReport& b,
                         std::span<const ReportRowView> rowsB,
                         const std::function<bool(std::string_view)>& write) {
    // The lines go in blocks of this many, formed side by side by a few threads, each into
    // text of its own that the next round fills again, and handed on in order.
    constexpr std::size_t kBlock = 16384;
    const ReportTexts& t = RT();
    std::string cp932;
    auto line = [&cp932](const std::string& s) { cp932.append(s).append("\r\n"); };
    line(RunLine(t.runA, a));
    line(RunLine(t.runB, b));
    // A refused comparison ends here: the two run lines and the refusal are all its text, in a
    // single piece.
    if (comparison.refused) {
        line(RefusalText(a, b));
        return write(Utf8Lines(cp932));
    }
    for (const std::string& warning : WarningTexts(comparison, a, b)) line(warning);
    if (!write(Utf8Lines(cp932))) return false;
    // Each field converted by itself, so that a name ending in half a character never takes
    // the tab after it along; the kinds' words once, and plain ASCII as it is.
    const std::string kinds[] = {text::ToUtf8(KindWord(RowKind::Deleted)),
                                 text::ToUtf8(KindWord(RowKind::Added)),
                                 text::ToUtf8(KindWord(RowKind::Updated))};
    // Runs on several threads at once. It only reads the comparison, the rows and `kinds`, and
    // writes to nothing but its own `out`, so no lock is needed.
    auto form = [&](std::size_t block, std::string& out) {
        out.clear();
        auto utf8 = [&out](std::string_view cp932) {
            if (std::all_of(cp932.begin(), cp932.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
                out.append(cp932);
            } else {
                out += text::ToUtf8(cp932);
            }
        };
        // A run without the name still gets the tab between its empty kind and time, so each line
        // has six columns. A name found in run B alone gives the code, three tabs, the name, a
        // tab, the kind, a tab and the time.
        auto side = [&out, &kinds, &utf8](const ReportRowView* row) {
            if (row == nullptr) {
                out += '\t';
                return;
            }
            // The numbers follow the order of `kinds` above; a kind that is neither Deleted nor
            // Added takes the word for Updated.
            out += kinds[row->kind == RowKind::Deleted ? 0 : row->kind == RowKind::Added ? 1 : 2];
            out += '\t';
            utf8(row->time);
        };
        // The last block may be short: of 40,000 lines, block 2 starts at 32,768 and ends at
        // 40,000 instead of 49,152.
        const std::size_t end = std::min(comparison.lines.size(), (block + 1) * kBlock);
        for (std::size_t i = block * kBlock; i < end; ++i) {
            const ComparisonLine& l = comparison.lines[i];
            // The codes are UTF-8 already.
            out.append(CodeMark(l.code)).append("\t");
            side(l.a ? &rowsA[*l.a] : nullptr);
            out += '\t';
            utf8(l.name);
            out += '\t';
            side(l.b ? &rowsB[*l.b] : nullptr);
            out += '\n';
        }
    };
    // Rounded up, so that a partly filled block counts: 40,000 lines make 3 blocks. No lines make
    // 0 blocks and 0 threads, and the loop below is not entered.
    const std::size_t blocks = (comparison.lines.size() + kBlock - 1) / kBlock;
    const std::size_t threads =
        std::min<std::size_t>(blocks, std::min(DirectorySearch::DefaultThreads(), 4u));
    std::vector<std::string> formed(std::max<std::size_t>(threads, 1));
    for (std::size_t first = 0; first < blocks; first += threads) {
        // With 5 blocks and 4 threads the first round forms 4 blocks and the second the one left
        // over.
        const std::size_t n = std::min(threads, blocks - first);
        std::vector<std::thread> helpers;
        for (std::size_t k = 1; k < n; ++k)
            helpers.emplace_back([&form, &formed, first, k] { form(first + k, formed[k]); });
        // The calling thread forms the round's first block itself, so a round of n blocks starts n
        // - 1 helpers.
        form(first, formed[0]);
        // All helpers must be done before anything is written: their texts are read next, and a
        // return on a failed write must leave no thread running.
        for (std::thread& helper : helpers) helper.join();
        for (std::size_t k = 0; k < n; ++k)
            if (!write(formed[k])) return false;
    }
    std::string out;
    // An empty comparison says so in words; the exclude candidates follow whether or not there
    // were lines.
    if (comparison.lines.empty()) out += text::ToUtf8(t.noDifference) + "\n";
    if (!comparison.excludeCandidates.empty()) {
        std::string candidates;
        auto add = [&candidates](const std::string& s) { candidates.append(s).append("\r\n"); };
        add(t.excludeCandidates);
        for (const std::string& name : comparison.excludeCandidates) add("  " + name);
        out += Utf8Lines(candidates);
    }
    // With nothing left to say, `write` is not called again and the text counts as written.
    return out.empty() || write(out);
}

std::string ComparisonJson(const ReportComparison& comparison, const RunReport& a,
                           const RunReport& b) {
    return ComparisonJson(comparison, a, ViewsOf(a.rows), b, ViewsOf(b.rows));
}

std::string ComparisonJson(const ReportComparison& comparison, const RunReport& a,
                           std::span<const ReportRowView> rowsA, const RunReport& b,
                           std::span<const ReportRowView> rowsB) {
    JsonWriter json;
    json.BeginObject();
    json.Key("format").Utf8("tolmi-comparison");
    json.Key("version").Number(kReportJsonVersion);
    json.Key("a").BeginObject();
    WriteRunHeader(json, a);
    json.EndObject();
    json.Key("b").BeginObject();
    WriteRunHeader(json, b);
    json.EndObject();
    json.Key("refused").Bool(comparison.refused);
    json.Key("warnings").BeginArray();
    // The refusal stands as the only entry of the warnings. Unlike the text, the object goes on
    // after it, so its keys are the same for a refused comparison.
    if (comparison.refused) {
        json.Cp932(RefusalText(a, b));
    } else {
        for (const std::string& warning : WarningTexts(comparison, a, b)) json.Cp932(warning);
    }
    json.EndArray();
    // Writes exactly one value, null or an object, as the key written just before each call needs.
    // The test is for a missing index, since index 0 is a valid row.
    auto side = [&json](std::span<const ReportRowView> r, const std::optional<std::size_t>& row) {
        if (!row) {
            json.Null();
            return;
        }
        const ReportRowView& x = r[*row];
        json.BeginObject();
        json.Key("kind").Utf8(KindName(x.kind));
        json.Key("time").Utf8(x.time);
        json.Key("mtime_ns").Number(x.mtimeNs);
        json.EndObject();
    };
    json.Key("lines").BeginArray();
    for (const ComparisonLine& l : comparison.lines) {
        json.BeginObject();
        json.Key("code").Utf8(CodeMark(l.code));
        json.Key("name").Cp932(l.name);
        json.Key("a");
        side(rowsA, l.a);
        json.Key("b");
        side(rowsB, l.b);
        json.EndObject();
    }
    json.EndArray();
    json.Key("exclude_candidates").Cp932Array(comparison.excludeCandidates);
    json.EndObject();
    return json.Text();
}

}  // namespace tolmi
