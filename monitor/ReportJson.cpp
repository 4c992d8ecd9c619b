/*
 * Writes a report as one JSON object through a single JsonWriter, the members in a fixed order.
 * The helpers add to whatever object is open and neither open nor close one, so WriteRunHeader has
 * to be called between BeginObject and EndObject. Text that UTF-8 cannot carry exactly also gets,
 * or is replaced by, a member of hex digits whose key ends in `_hex`.
 */
#include "monitor/ReportJson.h"

#include "platform/Text.h"
#include "platform/TextValidity.h"
#include "platform/TimeText.h"

namespace tolmi {

namespace {

void Moment(JsonWriter& json, std::int64_t seconds) {
    // Zero stands for a moment that is not known; null keeps a reader from taking it for the first
    // second of 1970.
    if (seconds == 0) {
        json.Null();
    } else {
        json.Utf8(IsoTimeText(seconds));
    }
}

// A CP932 text that has no exact Unicode form (a raw byte) keeps its bytes beside it.
void Cp932Member(JsonWriter& json, std::string_view key, const std::string& cp932) {
    bool exact = true;
    const std::string utf8 = text::ToUtf8(cp932, &exact);
    json.Key(key).Utf8(utf8);
    // For the key "name" the bytes go under "name_hex". Where that member is absent, the text
    // converted without loss.
    if (!exact) json.Key(std::string(key) + "_hex").Utf8(JsonWriter::Hex(cp932));
}

}  // namespace

const char* KindName(RowKind kind) {
    switch (kind) {
        case RowKind::Added:
            return "added";
        case RowKind::Deleted:
            return "deleted";
        case RowKind::Updated:
        // Listing has no word of its own here and shares "updated".
        case RowKind::Listing:
            break;
    }
    return "updated";
}

void WriteRunHeader(JsonWriter& json, const RunReport& report) {
    Cp932Member(json, "field", report.field);
    Cp932Member(json, "dir_part", report.dirPart);
    json.Key("start_time").Cp932(report.startTime);
    json.Key("stop_time").Cp932(report.stopTime);
    json.Key("start");
    Moment(json, report.startSeconds);
    json.Key("stop");
    Moment(json, report.stopSeconds);
}

std::string ReportJson(const RunReport& report) {
    JsonWriter json;
    json.BeginObject();
    json.Key("format").Utf8("tolmi-report");
    json.Key("version").Number(kReportJsonVersion);
    WriteRunHeader(json, report);
    json.Key("rows").BeginArray();
    for (const ReportRow& row : report.rows) {
        json.BeginObject();
        json.Key("kind").Utf8(KindName(row.kind));
        Cp932Member(json, "name", row.name);
        json.Key("time").Utf8(row.time);
        json.Key("mtime_ns").Number(row.mtimeNs);
        // A host name is bytes: one that is not UTF-8 is given as its bytes, never altered.
        if (text::IsValidUtf8(row.hostPath)) {
            json.Key("host_path").Utf8(row.hostPath);
        } else {
            json.Key("host_path_hex").Utf8(JsonWriter::Hex(row.hostPath));
        }
        json.Key("tags").BeginArray();
        for (const std::string& tag : row.Tags()) json.Utf8(tag);
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.Key("sysfiles").BeginArray();
    for (const StartupFileChange& change : report.sysfiles) {
        json.BeginObject();
        json.Key("file").Cp932(change.file);
        json.Key("line");
        if (change.line == 0) {
            json.Null();
            json.Key("problem").Cp932(change.problem);
        } else {
            json.Number(static_cast<std::int64_t>(change.line));
        }
        json.EndObject();
    }
    json.EndArray();
    json.Key("excludes").Cp932Array(report.excludes);
    json.Key("excluded").Cp932Array(report.excluded);
    json.Key("unreadable").Cp932Array(report.unreadable);
    // The flag is derived from the list of reasons, so that the two cannot contradict each other.
    json.Key("incomplete").Bool(!report.incomplete.empty());
    json.Key("incomplete_why").Cp932Array(report.incomplete);
    // Written only when true; a reader takes its absence for false.
    if (report.calibration) json.Key("calibration").Bool(true);
    json.EndObject();
    return json.Text();
}

}  // namespace tolmi
