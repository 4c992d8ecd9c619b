#include "monitor/ComparisonExport.h"

#include <algorithm>

#include "monitor/JsonWriter.h"
#include "monitor/ReportJson.h"
#include "monitor/ReportText.h"
#include "monitor/ReportTexts.h"
#include "monitor/Texts.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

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
    const ReportTexts& t = RT();
    std::string cp932;
    auto line = [&cp932](const std::string& s) { cp932.append(s).append("\r\n"); };
    line(RunLine(t.runA, a));
    line(RunLine(t.runB, b));
    if (comparison.refused) {
        line(RefusalText(a, b));
        return Utf8Lines(cp932);
    }
    for (const std::string& warning : WarningTexts(comparison, a, b)) line(warning);
    std::string body;
    // The kinds' words once in UTF-8: a line whose other fields are plain ASCII is put
    // together from the pieces converted, as its whole would convert.
    const std::string kinds[] = {text::ToUtf8(KindWord(RowKind::Deleted)),
                                 text::ToUtf8(KindWord(RowKind::Added)),
                                 text::ToUtf8(KindWord(RowKind::Updated))};
    auto kindUtf8 = [&kinds](RowKind kind) -> const std::string& {
        return kinds[kind == RowKind::Deleted ? 0 : kind == RowKind::Added ? 1 : 2];
    };
    auto plain = [](std::string_view cp932) {
        return std::all_of(cp932.begin(), cp932.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80 && c != '\r';
        });
    };
    for (const ComparisonLine& l : comparison.lines) {
        if (plain(l.name) && (!l.a || plain(rowsA[*l.a].time)) &&
            (!l.b || plain(rowsB[*l.b].time))) {
            body.append(CodeMark(l.code)).append("\t");
            if (l.a) {
                body.append(kindUtf8(rowsA[*l.a].kind)).append("\t").append(rowsA[*l.a].time);
            } else {
                body += '\t';
            }
            body.append("\t").append(l.name).append("\t");
            if (l.b) {
                body.append(kindUtf8(rowsB[*l.b].kind)).append("\t").append(rowsB[*l.b].time);
            } else {
                body += '\t';
            }
            body += '\n';
            continue;
        }
        std::string s = "\t";
        if (l.a) (s = KindWord(rowsA[*l.a].kind)).append("\t").append(rowsA[*l.a].time);
        s.append("\t").append(l.name).append("\t");
        if (l.b)
            s.append(KindWord(rowsB[*l.b].kind)).append("\t").append(rowsB[*l.b].time);
        else
            s += "\t";
        // The codes are UTF-8 already; the rest of the line is CP932.
        body += CodeMark(l.code) + ("\t" + Utf8Lines(s + "\r\n"));
    }
    std::string out = Utf8Lines(cp932) + body;
    if (comparison.lines.empty()) out += text::ToUtf8(t.noDifference) + "\n";
    if (!comparison.excludeCandidates.empty()) {
        std::string candidates;
        auto add = [&candidates](const std::string& s) { candidates.append(s).append("\r\n"); };
        add(t.excludeCandidates);
        for (const std::string& name : comparison.excludeCandidates) add("  " + name);
        out += Utf8Lines(candidates);
    }
    return out;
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
    if (comparison.refused) {
        json.Cp932(RefusalText(a, b));
    } else {
        for (const std::string& warning : WarningTexts(comparison, a, b)) json.Cp932(warning);
    }
    json.EndArray();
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
