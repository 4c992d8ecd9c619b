#include "store/RunHistory.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <utility>

#include "monitor/Snapshot.h"
#include "monitor/StatusRows.h"
#include "platform/DirectorySearch.h"
#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/TimeText.h"
#include "store/ContentDiff.h"
#include "store/RecordLines.h"
#include "store/RunStore.h"

namespace tolmi {

namespace {

using namespace record_lines;

constexpr int kVersion = 1;
constexpr std::string_view kSummaryHeader = "TOLMI-HISTORY";
constexpr std::string_view kReportHeader = "TOLMI-HISTORY-REPORT";
constexpr std::string_view kMarksHeader = "TOLMI-HISTORY-MARKS";
// A run's directory in the making, and one on its way out: hidden, never listed as a run.
constexpr std::string_view kNewPrefix = ".new.";
constexpr std::string_view kGonePrefix = ".gone.";  // after a run's number
// The before-copy of a row, decoded from the run store on its way into the run's own pack.
constexpr std::string_view kCarriedName = ".carried";
// The largest number given so far, beside the runs.
constexpr std::string_view kLastName = "last";
// Small files of a run: a summary, the marks. Anything larger is no file of ours.
constexpr std::uint64_t kMaxSmallFile = 1024 * 1024;
constexpr std::uint64_t kMaxReportFile = 4ull * 1024 * 1024 * 1024;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::size_t kNumberDigits = 4;
// The rows of a report go in pieces of this many, read side by side by up to kMaxReaders
// threads: a run of a hundred thousand rows opens in a fraction of the time.
constexpr std::size_t kRowsPerPiece = 4096;
constexpr std::size_t kMaxReaders = 8;

const char* OwnerWord(RunOwner owner) {
    return owner == RunOwner::CommandLine ? "cli" : owner == RunOwner::Hook ? "hook" : "window";
}

std::optional<RunOwner> OwnerOf(std::string_view word) {
    if (word == "window") return RunOwner::Window;
    if (word == "cli") return RunOwner::CommandLine;
    if (word == "hook") return RunOwner::Hook;
    return std::nullopt;
}

char KindLetter(RowKind kind) {
    return kind == RowKind::Added ? 'A' : kind == RowKind::Deleted ? 'D' : 'U';
}

std::optional<RowKind> KindOf(std::string_view letter) {
    if (letter == "A") return RowKind::Added;
    if (letter == "D") return RowKind::Deleted;
    if (letter == "U") return RowKind::Updated;
    return std::nullopt;
}

// The version a file says it is: its first line, its header and a number.
ManifestProblem CheckHeader(Reader& r, std::string_view header) {
    auto first = r.Next(header, 1);
    if (!first) return ManifestProblem::Malformed;
    const std::optional<int> version = Number<int>((*first)[0]);
    if (!version) return ManifestProblem::Malformed;
    if (*version > kVersion) return ManifestProblem::NewerVersion;
    return *version == kVersion ? ManifestProblem::None : ManifestProblem::Malformed;
}

void WriteCopy(RecordWriter& w, std::string_view tag, const StoredCopy& c) {
    w.Word(tag)
        .Number(static_cast<int>(c.missing))
        .Number(c.offset)
        .Number(c.length)
        .Number(c.content.size)
        .Number(c.content.hash)
        .Number(c.frame.size)
        .Number(c.frame.hash)
        .Number(c.mtime)
        .Number(c.mtimeNs)
        .Number(c.timeChanged ? 1 : 0)
        .Number(c.mode.mode)
        .Number(c.mode.uid)
        .Number(c.mode.gid)
        .Field(c.problem)
        .EndLine();
}

std::string SummaryText(const HistoryRun& run) {
    RecordWriter w;
    w.Word(kSummaryHeader).Number(kVersion).EndLine();
    w.Word("field").Field(run.field).EndLine();
    w.Word("dir").Field(run.dirPart).Field(run.hostDir).EndLine();
    w.Word("start").Number(run.startSeconds).Field(run.startTime).EndLine();
    w.Word("stop").Number(run.stopSeconds).Field(run.stopTime).EndLine();
    w.Word("owner").Word(OwnerWord(run.owner)).EndLine();
    w.List("command", run.commandLine);
    w.List("excludes", run.excludes);
    w.Word("calibration").Number(run.calibration ? 1 : 0).EndLine();
    w.Word("counts").Number(run.added).Number(run.deleted).Number(run.updated).EndLine();
    w.Word("bytes").Number(run.copyBytes).EndLine();
    return std::move(w).Sealed();
}

// Reads a summary into `run`; the problem when it does not check out.
ManifestProblem ParseSummary(std::string_view text, HistoryRun& run) {
    std::string_view body;
    if (ManifestProblem sealed = UnsealRecords(text, body); sealed != ManifestProblem::None)
        return sealed;
    Reader r(body);
    if (ManifestProblem header = CheckHeader(r, kSummaryHeader); header != ManifestProblem::None)
        return header;
    auto field = r.Next("field", 1);
    auto dir = r.Next("dir", 2);
    auto start = r.Next("start", 2);
    auto stop = r.Next("stop", 2);
    auto owner = r.Next("owner", 1);
    auto command = r.List("command");
    auto excludes = r.List("excludes");
    auto calibration = r.Next("calibration", 1);
    auto counts = r.Next("counts", 3);
    auto bytes = r.Next("bytes", 1);
    if (!field || !dir || !start || !stop || !owner || !command || !excludes || !calibration ||
        !counts || !bytes || !r.AtEnd()) {
        return ManifestProblem::Malformed;
    }
    auto f = Unfield((*field)[0]);
    auto dirPart = Unfield((*dir)[0]);
    auto hostDir = Unfield((*dir)[1]);
    auto startSeconds = Number<std::int64_t>((*start)[0]);
    auto startTime = Unfield((*start)[1]);
    auto stopSeconds = Number<std::int64_t>((*stop)[0]);
    auto stopTime = Unfield((*stop)[1]);
    auto who = OwnerOf((*owner)[0]);
    auto cal = Number<int>((*calibration)[0]);
    auto added = Number<std::size_t>((*counts)[0]);
    auto deleted = Number<std::size_t>((*counts)[1]);
    auto updated = Number<std::size_t>((*counts)[2]);
    auto copyBytes = Number<std::uint64_t>((*bytes)[0]);
    if (!f || !dirPart || !hostDir || !startSeconds || !startTime || !stopSeconds || !stopTime ||
        !who || !cal || !added || !deleted || !updated || !copyBytes) {
        return ManifestProblem::Malformed;
    }
    run.field = std::move(*f);
    run.dirPart = std::move(*dirPart);
    run.hostDir = std::move(*hostDir);
    run.startSeconds = *startSeconds;
    run.startTime = std::move(*startTime);
    run.stopSeconds = *stopSeconds;
    run.stopTime = std::move(*stopTime);
    run.owner = *who;
    run.commandLine = std::move(*command);
    run.excludes = std::move(*excludes);
    run.calibration = *cal != 0;
    run.added = *added;
    run.deleted = *deleted;
    run.updated = *updated;
    run.copyBytes = *copyBytes;
    return ManifestProblem::None;
}

std::string MarksText(bool pinned, const std::string& note) {
    RecordWriter w;
    w.Word(kMarksHeader).Number(kVersion).EndLine();
    w.Word("pin").Number(pinned ? 1 : 0).EndLine();
    w.Word("note").Field(note).EndLine();
    return std::move(w).Sealed();
}

bool ParseMarks(std::string_view text, bool& pinned, std::string& note) {
    std::string_view body;
    if (UnsealRecords(text, body) != ManifestProblem::None) return false;
    Reader r(body);
    if (CheckHeader(r, kMarksHeader) != ManifestProblem::None) return false;
    auto pin = r.Next("pin", 1);
    auto n = r.Next("note", 1);
    if (!pin || !n || !r.AtEnd()) return false;
    auto p = Number<int>((*pin)[0]);
    auto t = Unfield((*n)[0]);
    if (!p || !t) return false;
    pinned = *p != 0;
    note = std::move(*t);
    return true;
}

// The record of a row without a copy of that side, the most common one: not written.
const StoredCopy& PlainMissing() {
    static const StoredCopy plain = [] {
        StoredCopy none;
        none.missing = NoCopyReason::RunLimit;
        return none;
    }();
    return plain;
}

bool IsPlainMissing(const StoredCopy& c) {
    return c == PlainMissing();
}

// The row's text as the list forms it; a row whose text is that is written without it.
std::string FormedText(const ReportRow& row) {
    return FormedRowText(row.kind, row.name, row.time);
}

// A host path below the run's directory is written relative to it.
std::string_view HostField(const std::string& hostPath, const std::string& hostDir) {
    const std::string_view path(hostPath);
    if (hostDir.empty() || path.size() <= hostDir.size() + 1 ||
        path.compare(0, hostDir.size(), hostDir) != 0)
        return path;
    if (hostDir.back() == '/') return path.substr(hostDir.size());
    if (path[hostDir.size()] != '/') return path;
    return path.substr(hostDir.size() + 1);
}

std::string ReportText(const RunReport& report, const std::vector<HistoryRowCopies>& copies) {
    // The rows, and where every piece of kRowsPerPiece of them begins among them, so that a
    // reader can read the pieces side by side.
    RecordWriter rows;
    std::vector<std::size_t> pieces;
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
        if (i % kRowsPerPiece == 0) pieces.push_back(rows.Size());
        const ReportRow& row = report.rows[i];
        const int flags = (row.done ? 1 : 0) | (row.contentOnly ? 2 : 0) | (row.exactName ? 4 : 0);
        const char kind[2] = {KindLetter(row.kind), '\0'};
        const std::string_view host = HostField(row.hostPath, report.hostDir);
        const std::string_view text =
            row.text == FormedText(row) ? std::string_view() : std::string_view(row.text);
        rows.Word("r")
            .Word(kind)
            .Number(flags)
            .Field(row.name)
            .Field(row.time)
            .Number(row.mtimeNs)
            .Field(host)
            .Field(text)
            .EndLine();
        if (!IsPlainMissing(copies[i].before)) WriteCopy(rows, "b", copies[i].before);
        if (!IsPlainMissing(copies[i].after)) WriteCopy(rows, "a", copies[i].after);
    }
    RecordWriter w;
    w.Word(kReportHeader).Number(kVersion).EndLine();
    w.Word("rows").Number(report.rows.size()).EndLine();
    w.Word("pieces").Number(pieces.size());
    for (std::size_t at : pieces) w.Number(at);
    w.EndLine();
    w.Lines(std::move(rows).Text());
    w.Word("sysfiles").Number(report.sysfiles.size()).EndLine();
    for (const StartupFileChange& s : report.sysfiles) {
        w.Word("sysfile").Field(s.file).Number(s.line).Field(s.problem).EndLine();
    }
    w.List("excluded", report.excluded);
    w.List("unreadable", report.unreadable);
    w.List("incomplete", report.incomplete);
    return std::move(w).Sealed();
}

// The rows of a report read a line at a time into fields kept from line to line: a run of a
// hundred thousand rows is read without a single allocation of its own beside the rows'.
class RowCursor {
  public:
    explicit RowCursor(std::string_view body) : body_(body) {}
    // The next line's fields when it carries `tag` and `fields` fields; nothing is read
    // otherwise.
    const std::string_view* Next(std::string_view tag, std::size_t fields) {
        const std::size_t size = body_.size();
        const char* const bytes = body_.data();
        if (pos_ + tag.size() >= size || bytes[pos_ + tag.size()] != ' ') return nullptr;
        for (std::size_t k = 0; k < tag.size(); ++k)
            if (bytes[pos_ + k] != tag[k]) return nullptr;
        // One pass over the line finds its blanks, its end, and the fields that hold an
        // escape (or a byte no field may hold): its fields are short.
        std::size_t n = 0;
        std::size_t begin = pos_ + tag.size() + 1;
        unsigned marked = 0;
        plain_ = 0;
        for (std::size_t at = begin;; ++at) {
            if (at == size) return nullptr;
            const ByteClass c = kClasses[static_cast<unsigned char>(bytes[at])];
            if (c == ByteClass::Plain) continue;
            if (c == ByteClass::Escaped) {
                marked = 1;
                continue;
            }
            if (n == kMaxFields) return nullptr;
            if (marked == 0) plain_ |= 1u << n;
            marked = 0;
            parts_[n++] = body_.substr(begin, at - begin);
            begin = at + 1;
            if (c == ByteClass::LineEnd) break;
        }
        if (n != fields) return nullptr;
        pos_ = begin;
        return parts_;
    }
    // Steps over the next line when it carries `tag` and `fields` fields, without looking
    // into them; whether it did.
    bool Skip(std::string_view tag, std::size_t fields) {
        const std::size_t size = body_.size();
        const char* const bytes = body_.data();
        if (pos_ + tag.size() >= size || bytes[pos_ + tag.size()] != ' ') return false;
        for (std::size_t k = 0; k < tag.size(); ++k)
            if (bytes[pos_ + k] != tag[k]) return false;
        const std::size_t begin = pos_ + tag.size() + 1;
        const void* end = std::memchr(bytes + begin, '\n', size - begin);
        if (end == nullptr) return false;
        const char* const last = static_cast<const char*>(end);
        if (static_cast<std::size_t>(std::count(bytes + begin, last, ' ')) + 1 != fields)
            return false;
        pos_ = static_cast<std::size_t>(last - bytes) + 1;
        return true;
    }
    // Whether field `k` of the line just read holds only bytes written as they are: it is
    // then its own value, when it is not empty (the empty field is written as an escape).
    bool Plain(std::size_t k) const { return (plain_ >> k) & 1u; }
    std::size_t Position() const { return pos_; }

  private:
    enum class ByteClass : unsigned char { Plain, Escaped, Blank, LineEnd };
    static constexpr std::array<ByteClass, 256> kClasses = [] {
        std::array<ByteClass, 256> classes{};
        for (unsigned c = 0; c < 256; ++c) {
            classes[c] = c == ' '         ? ByteClass::Blank
                         : c == '\n'      ? ByteClass::LineEnd
                         : NeedsEscape(c) ? ByteClass::Escaped
                                          : ByteClass::Plain;
        }
        return classes;
    }();
    static constexpr std::size_t kMaxFields = 16;
    std::string_view body_;
    std::size_t pos_ = 0;
    std::string_view parts_[kMaxFields];
    unsigned plain_ = 0;
};

std::optional<StoredCopy> ParsedCopy(const std::string_view* p) {
    StoredCopy c;
    const auto missing = Number<int>(p[0]);
    const auto offset = Number<std::uint64_t>(p[1]);
    const auto length = Number<std::uint64_t>(p[2]);
    const auto size = Number<std::uint64_t>(p[3]);
    const auto hash = Number<std::uint64_t>(p[4]);
    const auto frameSize = Number<std::uint64_t>(p[5]);
    const auto frameHash = Number<std::uint64_t>(p[6]);
    const auto mtime = Number<std::int64_t>(p[7]);
    const auto ns = Number<std::int32_t>(p[8]);
    const auto changed = Number<int>(p[9]);
    const auto mode = Number<std::uint32_t>(p[10]);
    const auto uid = Number<std::uint32_t>(p[11]);
    const auto gid = Number<std::uint32_t>(p[12]);
    std::optional<std::string> problem = Unfield(p[13]);
    if (!missing || *missing < 0 || *missing > static_cast<int>(NoCopyReason::NotSaved) ||
        !offset || !length || !size || !hash || !frameSize || !frameHash || !mtime || !ns ||
        *ns < 0 || *ns >= kNsPerSecond || !changed || !mode || !uid || !gid || !problem) {
        return std::nullopt;
    }
    c.missing = static_cast<NoCopyReason>(*missing);
    c.offset = *offset;
    c.length = *length;
    c.content = {*size, *hash};
    c.frame = {*frameSize, *frameHash};
    c.mtime = *mtime;
    c.mtimeNs = *ns;
    c.timeChanged = *changed != 0;
    c.mode = {*mode, *uid, *gid};
    c.problem = std::move(*problem);
    // A copy lies inside its pack, and has a frame to read.
    if (c.has() && (c.length == 0 || c.frame.size != c.length || c.offset + c.length < c.offset))
        return std::nullopt;
    return c;
}

// Reads the rows [first, end) from the start of `text` into their places as views of
// `text`, a field that holds an escape decoded at `spare` (room for as many bytes as `text`
// has); their copy records too when `copies` is given, otherwise only their form is checked.
// Where it ended, or nullopt when a line does not make sense.
std::optional<std::size_t> ParseRows(
    std::string_view text, char* spare, std::size_t first, std::size_t end, ReportRowView* views,
    std::vector<std::pair<std::size_t, HistoryRowCopies>>* copies) {
    RowCursor rows(text);
    for (std::size_t i = first; i < end; ++i) {
        const std::string_view* p = rows.Next("r", 7);
        if (p == nullptr) return std::nullopt;
        auto kind = KindOf(p[0]);
        auto flags = Number<int>(p[1]);
        auto ns = Number<std::int64_t>(p[4]);
        auto field = [&](std::size_t k) {
            return rows.Plain(k) && !p[k].empty() ? std::optional(p[k]) : UnfieldView(p[k], spare);
        };
        auto name = field(2);
        auto time = field(3);
        auto host = field(5);
        auto rowText = field(6);
        if (!kind || !flags || !name || !time || !ns || !host || host->empty() || !rowText)
            return std::nullopt;
        // Every field set: the place was never written before.
        ReportRowView& row = views[i];
        row.kind = *kind;
        row.done = (*flags & 1) != 0;
        row.contentOnly = (*flags & 2) != 0;
        row.exactName = (*flags & 4) != 0;
        row.name = *name;
        row.time = *time;
        row.mtimeNs = *ns;
        row.host = *host;
        row.text = *rowText;
        // The rows keep the report's order, so that two runs merge in one pass.
        if (i > first && CompareNames(views[i - 1].name, row.name) < 0) return std::nullopt;
        if (copies == nullptr) {
            rows.Skip("b", 14);
            rows.Skip("a", 14);
            continue;
        }
        const std::string_view* b = rows.Next("b", 14);
        std::optional<StoredCopy> before;
        if (b != nullptr && !(before = ParsedCopy(b))) return std::nullopt;
        const std::string_view* a = rows.Next("a", 14);
        std::optional<StoredCopy> after;
        if (a != nullptr && !(after = ParsedCopy(a))) return std::nullopt;
        if (before || after) {
            HistoryRowCopies c;
            c.before = before ? std::move(*before) : PlainMissing();
            c.after = after ? std::move(*after) : PlainMissing();
            copies->emplace_back(i, std::move(c));
        }
    }
    return rows.Position();
}

// A report file read: `views` look into `text` and into their own decoded fields. Every
// row also as a value of its own in `report.rows` when `copies` is given (the run opened
// whole), with its copy records; `report` gets the rest of the report in either case. Up
// to `readers` threads read the rows.
ManifestProblem ParseReport(std::string_view text, const std::string& hostDir, RunReport& report,
                            ReportViews& views, HistoryCopies* copies, unsigned readers) {
    std::string_view body;
    if (ManifestProblem sealed = UnsealRecords(text, body); sealed != ManifestProblem::None)
        return sealed;
    Reader head(body);
    if (ManifestProblem header = CheckHeader(head, kReportHeader); header != ManifestProblem::None)
        return header;
    auto counted = head.Next("rows", 1);
    const std::optional<std::size_t> count =
        counted ? Number<std::size_t>((*counted)[0]) : std::nullopt;
    // Every row takes a line of a dozen bytes at least: a count beyond that is not believed.
    if (!count || *count > body.size() / 12) return ManifestProblem::Malformed;
    auto pieceLine = head.Next("pieces", (*count + kRowsPerPiece - 1) / kRowsPerPiece + 1);
    if (!pieceLine) return ManifestProblem::Malformed;
    // The rows begin after the three lines read: find where.
    std::size_t rowsAt = 0;
    for (int line = 0; line < 3; ++line) rowsAt = body.find('\n', rowsAt) + 1;
    const std::string_view rowsText = body.substr(rowsAt);
    std::vector<std::size_t> pieces;
    for (std::size_t i = 1; i < pieceLine->size(); ++i) {
        const std::optional<std::size_t> at = Number<std::size_t>((*pieceLine)[i]);
        // Each piece begins a line of its own, after the one before.
        if (!at || *at >= rowsText.size() || (*at > 0 && rowsText[*at - 1] != '\n') ||
            (!pieces.empty() && *at <= pieces.back()) || (pieces.empty() && *at != 0)) {
            return ManifestProblem::Malformed;
        }
        pieces.push_back(*at);
    }
    views.pieces.clear();
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::size_t to = k + 1 < pieces.size() ? pieces[k + 1] : rowsText.size();
        views.pieces.push_back(rowsText.substr(pieces[k], to - pieces[k]));
    }
    // Laid out by the threads that read the rows, each place written once.
    views.rows = std::make_unique_for_overwrite<ReportRowView[]>(*count);
    views.count = *count;
    ReportRowView* const rowViews = views.rows.get();
    if (copies != nullptr) {
        report.rows.resize(*count);
        copies->Reset(*count);
    }
    // Each piece decodes its escaped fields into room of its own, as large as the piece and
    // touched only as far as it is used: all of it one allocation, made here.
    views.decoded.reset(new char[rowsText.size()]);
    char* const spare = views.decoded.get();
    // The pieces read side by side; each must end where the next begins.
    std::vector<std::optional<std::size_t>> ends(pieces.size());
    std::vector<std::vector<std::pair<std::size_t, HistoryRowCopies>>> kept(pieces.size());
    auto readPiece = [&](std::size_t k) {
        const std::size_t first = k * kRowsPerPiece;
        const std::size_t end = std::min(*count, first + kRowsPerPiece);
        const std::size_t to = k + 1 < pieces.size() ? pieces[k + 1] : rowsText.size();
        ends[k] = ParseRows(rowsText.substr(pieces[k], to - pieces[k]), spare + pieces[k], first,
                            end, rowViews, copies != nullptr ? &kept[k] : nullptr);
        if (copies != nullptr && ends[k]) {
            for (std::size_t i = first; i < end; ++i) report.rows[i] = rowViews[i].Row(hostDir);
        }
    };
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t k; (k = next.fetch_add(1)) < pieces.size();) readPiece(k);
    };
    const std::size_t threads =
        std::min<std::size_t>(pieces.size(), std::clamp<std::size_t>(readers, 1, kMaxReaders));
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(worker);
    worker();
    for (std::thread& t : helpers) t.join();
    std::size_t tail = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (!ends[k]) return ManifestProblem::Malformed;
        const std::size_t endAt = pieces[k] + *ends[k];
        if (k + 1 < pieces.size() && endAt != pieces[k + 1]) return ManifestProblem::Malformed;
        if (k > 0 && CompareNames(rowViews[k * kRowsPerPiece - 1].name,
                                  rowViews[k * kRowsPerPiece].name) < 0) {
            return ManifestProblem::Malformed;
        }
        tail = endAt;
        if (copies != nullptr) copies->Append(std::move(kept[k]));
    }
    Reader r(rowsText.substr(tail));
    auto sys = r.Next("sysfiles", 1);
    const std::optional<std::size_t> sysCount = sys ? Number<std::size_t>((*sys)[0]) : std::nullopt;
    if (!sysCount || *sysCount > 16) return ManifestProblem::Malformed;
    for (std::size_t i = 0; i < *sysCount; ++i) {
        auto f = r.Next("sysfile", 3);
        if (!f) return ManifestProblem::Malformed;
        auto file = Unfield((*f)[0]);
        auto line = Number<std::uint64_t>((*f)[1]);
        auto problem = Unfield((*f)[2]);
        if (!file || !line || !problem) return ManifestProblem::Malformed;
        report.sysfiles.push_back({std::move(*file), *line, std::move(*problem)});
    }
    auto excluded = r.List("excluded");
    auto unreadable = r.List("unreadable");
    auto incomplete = r.List("incomplete");
    if (!excluded || !unreadable || !incomplete || !r.AtEnd()) return ManifestProblem::Malformed;
    report.excluded = std::move(*excluded);
    report.unreadable = std::move(*unreadable);
    report.incomplete = std::move(*incomplete);
    return ManifestProblem::None;
}

std::string RandomLetters() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string out;
    for (int i = 0; i < 6; ++i) out += kLetters[device() % (sizeof kLetters - 1)];
    return out;
}

// A run's directory in the making, or on its way out (a run moved aside, "NNNN.gone.*").
bool IsHiddenWork(std::string_view name) {
    if (name.substr(0, kNewPrefix.size()) == kNewPrefix) return true;
    const std::size_t dot = name.find('.');
    return dot != std::string_view::npos && RunHistory::NumberOf(name.substr(0, dot)) &&
           name.substr(dot, kGonePrefix.size()) == kGonePrefix;
}

// The files of a run's directory, the only names ever removed from it.
bool IsRunFileName(std::string_view name) {
    return name == RunHistory::kSummaryName || name == RunHistory::kReportName ||
           name == RunHistory::kPackName || name == RunHistory::kMarksName ||
           name == kCarriedName ||
           // A file being replaced: the hidden temporary the file layer writes first.
           (name.size() > 1 && name[0] == '.' &&
            (name.substr(1, RunHistory::kSummaryName.size()) == RunHistory::kSummaryName ||
             name.substr(1, RunHistory::kReportName.size()) == RunHistory::kReportName ||
             name.substr(1, RunHistory::kMarksName.size()) == RunHistory::kMarksName));
}

}  // namespace

const HistoryRowCopies& HistoryCopies::operator[](std::size_t row) const {
    static const HistoryRowCopies none{PlainMissing(), PlainMissing()};
    auto it = std::lower_bound(kept_.begin(), kept_.end(), row,
                               [](const auto& kept, std::size_t r) { return kept.first < r; });
    return it != kept_.end() && it->first == row ? it->second : none;
}

RunHistory::RunHistory(CompressedFiles& files, const std::string& programDirectory,
                       HistoryLimits limits)
    : files_(files), limits_(limits) {
    root_ = programDirectory;
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    if (root_ != "/") root_ += '/';
    dir_ = root_ + std::string(kDirectoryName);
}

std::string RunHistory::NumberName(std::uint32_t number) {
    std::string digits = std::to_string(number);
    if (digits.size() < kNumberDigits) digits.insert(0, kNumberDigits - digits.size(), '0');
    return digits;
}

std::optional<std::uint32_t> RunHistory::NumberOf(std::string_view name) {
    if (name.size() < kNumberDigits || name.size() > 9) return std::nullopt;
    for (char c : name)
        if (c < '0' || c > '9') return std::nullopt;
    const std::optional<std::uint32_t> n = Number<std::uint32_t>(name);
    if (!n || *n == 0 || NumberName(*n) != name) return std::nullopt;
    return n;
}

std::string RunHistory::RunDirectory(std::uint32_t number) const {
    return dir_ + "/" + NumberName(number);
}

FileLock RunHistory::WriteLock() const {
    FileLock lock;
    lock.Take(root_ + std::string(kLockName), FileLock::Kind::Exclusive, true);
    return lock;
}

HistoryRun RunHistory::ReadSummary(std::uint32_t number) const {
    HistoryRun run;
    run.number = number;
    const std::string dir = RunDirectory(number);
    ReadOutcome summary =
        files_.ReadFile(hostpath::Child(dir, kSummaryName), kMaxSmallFile, Links::Refuse);
    if (!summary.ok()) {
        run.damaged = true;
        run.failure = summary;
        run.problem = summary.status == FileStatus::Missing ? ManifestProblem::Truncated
                                                            : ManifestProblem::None;
        return run;
    }
    HistoryRun parsed;
    parsed.number = number;
    const ManifestProblem problem = ParseSummary(summary.bytes, parsed);
    if (problem != ManifestProblem::None) {
        run.damaged = true;
        run.problem = problem;
        return run;
    }
    run = std::move(parsed);
    // Marks that are missing or do not check out leave the run unpinned and without a note:
    // they are the user's marks, not the run.
    ReadOutcome marks =
        files_.ReadFile(hostpath::Child(dir, kMarksName), kMaxSmallFile, Links::Refuse);
    if (marks.ok()) ParseMarks(marks.bytes, run.pinned, run.note);
    return run;
}

HistoryIndex RunHistory::List() const {
    HistoryIndex index;
    ListOutcome names = files_.ListDirectory(dir_);
    if (!names.ok()) {
        if (names.status != FileStatus::Missing) index.failure = names;
        return index;
    }
    std::vector<std::uint32_t> numbers;
    for (const std::string& name : names.names) {
        if (std::optional<std::uint32_t> n = NumberOf(name)) numbers.push_back(*n);
    }
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    index.runs.reserve(numbers.size());
    for (std::uint32_t n : numbers) index.runs.push_back(ReadSummary(n));
    return index;
}

std::optional<MappedBytes> RunHistory::ReadRun(std::uint32_t number, HistoryRun& run) const {
    run = ReadSummary(number);
    if (run.damaged) return std::nullopt;
    // A report is written once under its own name and never truncated: it may be mapped.
    MappedOutcome text = files_.MapFile(hostpath::Child(RunDirectory(number), kReportName),
                                        kMaxReportFile, Links::Refuse);
    if (!text.ok()) {
        run.damaged = true;
        run.failure = text;
        run.problem =
            text.status == FileStatus::Missing ? ManifestProblem::Truncated : ManifestProblem::None;
        return std::nullopt;
    }
    return std::move(text.bytes);
}

bool RunHistory::ReadReport(std::string_view text, HistoryRun& run, RunReport& report,
                            ReportViews& views, HistoryCopies* copies, unsigned readers) {
    const ManifestProblem problem = ParseReport(text, run.hostDir, report, views, copies, readers);
    std::size_t added = 0, deleted = 0, updated = 0;
    // Only a report read to the end has every row's place written.
    if (problem == ManifestProblem::None) {
        for (const ReportRowView& row : views.Rows()) {
            if (row.kind == RowKind::Added) ++added;
            if (row.kind == RowKind::Deleted) ++deleted;
            if (row.kind == RowKind::Updated) ++updated;
        }
    }
    // A report that is not the one its summary counted belongs to no run of ours.
    if (problem != ManifestProblem::None || added != run.added || deleted != run.deleted ||
        updated != run.updated) {
        run.damaged = true;
        run.problem = problem != ManifestProblem::None ? problem : ManifestProblem::Malformed;
        report = RunReport{};
        views = ReportViews{};
        if (copies != nullptr) copies->clear();
        return false;
    }
    report.field = run.field;
    report.dirPart = run.dirPart;
    report.hostDir = run.hostDir;
    report.startTime = run.startTime;
    report.stopTime = run.stopTime;
    report.startSeconds = run.startSeconds;
    report.stopSeconds = run.stopSeconds;
    report.excludes = run.excludes;
    return true;
}

void RunHistory::ReadWhole(std::string_view text, HistoryOpen& opened, unsigned readers) {
    // The views look into the file and what was decoded only while the rows are formed.
    ReportViews views;
    ReadReport(text, opened.run, opened.report, views, &opened.copies, readers);
}

HistoryOpen RunHistory::Open(std::uint32_t number) const {
    HistoryOpen opened;
    opened.pack = hostpath::Child(RunDirectory(number), kPackName);
    if (std::optional<MappedBytes> text = ReadRun(number, opened.run))
        ReadWhole(text->View(), opened, DirectorySearch::DefaultThreads());
    return opened;
}

std::pair<HistoryOpen, HistoryOpen> RunHistory::OpenTwo(std::uint32_t a, std::uint32_t b) const {
    std::pair<HistoryOpen, HistoryOpen> both;
    both.first.pack = hostpath::Child(RunDirectory(a), kPackName);
    both.second.pack = hostpath::Child(RunDirectory(b), kPackName);
    // Each run read and its rows formed on a thread of its own, the cores shared out.
    const unsigned readers = (DirectorySearch::DefaultThreads() + 1) / 2;
    auto read = [this, readers](std::uint32_t number, HistoryOpen& opened) {
        if (std::optional<MappedBytes> text = ReadRun(number, opened.run))
            ReadWhole(text->View(), opened, readers);
    };
    std::thread other([&] { read(a, both.first); });
    read(b, both.second);
    other.join();
    return both;
}

std::pair<HistoryRows, HistoryRows> RunHistory::OpenRowsTwo(std::uint32_t a,
                                                            std::uint32_t b) const {
    std::pair<HistoryRows, HistoryRows> both;
    const unsigned readers = (DirectorySearch::DefaultThreads() + 1) / 2;
    auto read = [this, readers](std::uint32_t number, HistoryRows& rows) {
        std::optional<MappedBytes> text = ReadRun(number, rows.run);
        if (!text) return;
        rows.text = std::move(*text);
        ReadReport(rows.text.View(), rows.run, rows.head, rows.views, nullptr, readers);
    };
    std::thread other([&] { read(a, both.first); });
    read(b, both.second);
    other.join();
    return both;
}

std::optional<std::string> RunHistory::ReadCopy(const std::string& pack,
                                                const StoredCopy& copy) const {
    // A copy made of a file that had changed since the stop is not the stop's state.
    if (!copy.has() || copy.timeChanged) return std::nullopt;
    if (copy.content.size > ContentDiff::kMaxBytes) return std::nullopt;
    ReadOutcome bytes = files_.Decompress(CopyAt(pack, copy.offset, copy.length), copy.content,
                                          ContentDiff::kMaxBytes);
    if (!bytes.ok()) return std::nullopt;
    return std::move(bytes.bytes);
}

RowContentsOf RunHistory::Contents(const HistoryOpen& opened) const {
    return [this, &opened](std::size_t row) {
        RowContents contents;
        if (row >= opened.copies.size()) return contents;
        const HistoryRowCopies& c = opened.copies[row];
        contents.before = ReadCopy(opened.pack, c.before);
        if (opened.report.rows[row].kind != RowKind::Deleted)
            contents.after = ReadCopy(opened.pack, c.after);
        return contents;
    };
}

HistoryRowCopies RunHistory::CopiesOf(const HistoryRows& rows, std::size_t row) {
    const HistoryRowCopies none{PlainMissing(), PlainMissing()};
    const std::size_t piece = row / kRowsPerPiece;
    if (!rows.ok() || row >= rows.Rows().size() || piece >= rows.views.pieces.size()) return none;
    // The rows before it in its piece stepped over, unread: their form was checked as the
    // run was read.
    RowCursor cursor(rows.views.pieces[piece]);
    for (std::size_t i = piece * kRowsPerPiece; i < row; ++i) {
        if (!cursor.Skip("r", 7)) return none;
        cursor.Skip("b", 14);
        cursor.Skip("a", 14);
    }
    if (!cursor.Skip("r", 7)) return none;
    HistoryRowCopies copies = none;
    if (const std::string_view* b = cursor.Next("b", 14)) {
        std::optional<StoredCopy> before = ParsedCopy(b);
        if (!before) return none;
        copies.before = std::move(*before);
    }
    if (const std::string_view* a = cursor.Next("a", 14)) {
        std::optional<StoredCopy> after = ParsedCopy(a);
        if (!after) return none;
        copies.after = std::move(*after);
    }
    return copies;
}

std::optional<std::string> RunHistory::CopyContents(const HistoryRows& rows,
                                                    const StoredCopy& copy) const {
    if (!rows.ok()) return std::nullopt;
    return ReadCopy(hostpath::Child(RunDirectory(rows.run.number), kPackName), copy);
}

FileOutcome RunHistory::RemoveRunDirectory(const std::string& dir) {
    ListOutcome names = files_.ListDirectory(dir);
    if (!names.ok()) return names.status == FileStatus::Missing ? FileOutcome{} : names;
    for (const std::string& name : names.names) {
        if (IsRunFileName(name)) {
            FileOutcome removed = files_.RemoveFile(hostpath::Child(dir, name));
            if (!removed.ok()) return removed;
        }
    }
    // A directory that holds a file of someone else's stays, and so does that file.
    return files_.RemoveDirectory(dir);
}

void RunHistory::RemoveLeftovers() {
    ListOutcome names = files_.ListDirectory(dir_);
    if (!names.ok()) return;
    for (const std::string& name : names.names) {
        // Every writer holds the lock while its work is hidden: what is hidden now was left
        // by a writer that died.
        if (IsHiddenWork(name)) RemoveRunDirectory(hostpath::Child(dir_, name));
    }
}

void RunHistory::Trim(HistoryAdded& added) {
    HistoryIndex index = List();
    // Oldest first among the runs the limits apply to: whole and not pinned. The run just
    // added stays whatever it takes.
    std::vector<const HistoryRun*> counted;
    std::uint64_t bytes = 0;
    for (auto it = index.runs.rbegin(); it != index.runs.rend(); ++it) {
        if (it->damaged || it->pinned) continue;
        counted.push_back(&*it);
        bytes += it->copyBytes;
    }
    std::size_t runs = counted.size();
    for (const HistoryRun* run : counted) {
        if (runs <= limits_.runs && bytes <= limits_.bytes) break;
        if (run->number == added.number) break;
        if (!DeleteLocked(run->number).ok()) break;
        added.dropped.push_back(run->number);
        --runs;
        bytes -= run->copyBytes;
    }
}

FileOutcome RunHistory::Delete(std::uint32_t number) {
    FileLock lock = WriteLock();
    return DeleteLocked(number);
}

FileOutcome RunHistory::DeleteLocked(std::uint32_t number) {
    std::string aside;
    const std::string dir = RunDirectory(number);
    // Moved aside in one step: a kill from here on leaves no half of a run among the runs,
    // and the next writer removes what is left aside.
    FileOutcome moved = files_.RenameAside(dir, aside);
    if (!moved.ok()) return moved;
    return RemoveRunDirectory(aside);
}

FileOutcome RunHistory::SetPinned(std::uint32_t number, bool pinned) {
    FileLock lock = WriteLock();
    HistoryRun run = ReadSummary(number);
    if (run.damaged) return {FileStatus::Damaged, {}};
    return files_.WriteFile(hostpath::Child(RunDirectory(number), kMarksName),
                            MarksText(pinned, run.note));
}

FileOutcome RunHistory::SetNote(std::uint32_t number, const std::string& note) {
    FileLock lock = WriteLock();
    HistoryRun run = ReadSummary(number);
    if (run.damaged) return {FileStatus::Damaged, {}};
    std::string line = note;
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    return files_.WriteFile(hostpath::Child(RunDirectory(number), kMarksName),
                            MarksText(run.pinned, line));
}

HistoryAdded RunHistory::Add(const RunToKeep& keep, const std::function<void()>& tick) {
    HistoryAdded added;
    auto fail = [&added](FileOutcome why) {
        added.outcome = std::move(why);
        added.number = 0;
        return added;
    };
    if (!hostpath::MakePrivateDirectories(dir_)) {
        FileOutcome made = files_.MakeDirectory(dir_);
        if (!made.ok()) return fail(made);
    }
    FileLock lock = WriteLock();
    RemoveLeftovers();

    const std::string work =
        dir_ + "/" + std::string(kNewPrefix) + std::to_string(::getpid()) + "." + RandomLetters();
    if (FileOutcome made = files_.MakeDirectory(work); !made.ok()) return fail(made);
    auto abandon = [&](FileOutcome why) {
        RemoveRunDirectory(work);
        return fail(std::move(why));
    };
    const std::string pack = hostpath::Child(work, kPackName);
    const std::string carried = hostpath::Child(work, kCarriedName);
    if (FileOutcome begun = files_.BeginPack(pack); !begun.ok()) return abandon(begun);

    RunReport report = keep.report;
    std::vector<HistoryRowCopies> copies(report.rows.size());
    std::uint64_t bytes = 0;
    std::uint64_t afterFiles = 0;
    std::uint64_t afterBytes = 0;
    const StoreLimits& limits = keep.limits;
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
        ReportRow& row = report.rows[i];
        HistoryRowCopies& c = copies[i];
        // The before-copy: the run store's, checked as it is decoded, and packed again here.
        StoredCopy from;
        from.missing = NoCopyReason::RunLimit;
        if (row.kind != RowKind::Added && i < keep.before.size()) from = keep.before[i];
        c.before = from;
        if (from.has()) {
            ReadOutcome bytesOf = files_.Decompress(
                CopyAt(keep.beforePack, from.offset, from.length), from.content, from.content.size);
            CompressOutcome packed;
            if (bytesOf.ok()) {
                FileOutcome wrote = files_.WriteStream(
                    carried, [&bytesOf](ByteSink& out) { out.Put(bytesOf.bytes); }, {},
                    CompressedFiles::Flush::Later);
                if (!wrote.ok()) return abandon(wrote);
                packed = files_.AddToPack(carried, from.content.size);
                files_.RemoveFile(carried);
                if (packed.status == FileStatus::WriteFailed) return abandon(packed);
            }
            if (bytesOf.ok() && packed.ok()) {
                c.before.index = static_cast<std::uint32_t>(i + 1);
                c.before.offset = packed.offset;
                c.before.length = packed.length;
                c.before.frame = packed.frame;
                bytes += packed.length;
                if (row.kind == RowKind::Deleted && from.mtime == row.Seconds() &&
                    row.mtimeNs % kNsPerSecond == 0) {
                    row.mtimeNs = from.mtime * kNsPerSecond + from.mtimeNs;
                }
            } else {
                c.before = StoredCopy{};
                c.before.missing = NoCopyReason::Unreadable;
                c.before.problem = !bytesOf.ok() ? bytesOf.detail : packed.detail;
            }
            if (tick) tick();
        }

        // The after-copy, of the file as the stop left it.
        StoredCopy& a = c.after;
        if (row.kind == RowKind::Deleted) {
            a.missing = NoCopyReason::RunLimit;
            continue;
        }
        if (!limits.enabled) {
            a.missing = NoCopyReason::SwitchedOff;
        } else if (afterFiles >= limits.files || afterBytes >= limits.perRun) {
            a.missing = NoCopyReason::RunLimit;
        } else {
            ++afterFiles;
            CompressOutcome packed = files_.AddToPack(row.hostPath, limits.perFile);
            if (tick) tick();
            if (packed.ok()) {
                a.index = static_cast<std::uint32_t>(i + 1);
                a.offset = packed.offset;
                a.length = packed.length;
                a.content = packed.content;
                a.frame = packed.frame;
                a.mtime = packed.mtime;
                a.mtimeNs = packed.mtimeNs;
                a.mode = packed.mode;
                a.timeChanged = packed.mtime != row.Seconds();
                afterBytes += StoreLimits::OnDisk(packed.content.size);
                bytes += packed.length;
                if (!a.timeChanged && row.mtimeNs % kNsPerSecond == 0)
                    row.mtimeNs = packed.mtime * kNsPerSecond + packed.mtimeNs;
            } else if (packed.status == FileStatus::TooLarge) {
                a.missing = NoCopyReason::TooLarge;
                a.content.size = packed.content.size;
            } else if (packed.status == FileStatus::WriteFailed) {
                return abandon(packed);
            } else {
                a.missing = NoCopyReason::Unreadable;
                a.problem = packed.detail;
            }
        }
        if (!a.has()) ++added.afterMissing;
    }
    if (FileOutcome ended = files_.EndPack(); !ended.ok()) return abandon(ended);

    HistoryRun summary;
    summary.field = report.field;
    summary.dirPart = report.dirPart;
    summary.hostDir = report.hostDir;
    summary.startTime = report.startTime;
    summary.stopTime = report.stopTime;
    summary.startSeconds = report.startSeconds;
    summary.stopSeconds = report.stopSeconds;
    summary.owner = keep.owner;
    summary.commandLine = keep.commandLine;
    summary.excludes = report.excludes;
    summary.calibration = keep.calibration;
    for (const ReportRow& row : report.rows) {
        if (row.kind == RowKind::Added) ++summary.added;
        if (row.kind == RowKind::Deleted) ++summary.deleted;
        if (row.kind == RowKind::Updated) ++summary.updated;
    }
    summary.copyBytes = bytes;
    const std::string reportPath = hostpath::Child(work, kReportName);
    const std::string summaryPath = hostpath::Child(work, kSummaryName);
    const std::string marksPath = hostpath::Child(work, kMarksName);
    const std::string reportBytes = ReportText(report, copies);
    const std::string summaryBytes = SummaryText(summary);
    const std::string marksBytes = MarksText(false, {});
    for (const auto& file :
         {std::pair<const std::string&, const std::string&>{reportPath, reportBytes},
          {summaryPath, summaryBytes},
          {marksPath, marksBytes}}) {
        const std::string& content = file.second;
        FileOutcome wrote = files_.WriteStream(
            file.first, [&content](ByteSink& out) { out.Put(content); }, tick,
            CompressedFiles::Flush::Later);
        if (!wrote.ok()) return abandon(wrote);
    }
    // Every file on the disk before the run takes its place among the runs.
    if (FileOutcome durable =
            files_.MakeDurable({pack, reportPath, summaryPath, marksPath}, {work});
        !durable.ok()) {
        return abandon(durable);
    }

    // A number is never given twice, not even after its run was deleted, so that a window
    // holding an old number never opens another run by it.
    std::uint32_t number = 1;
    const std::string lastPath = hostpath::Child(dir_, kLastName);
    if (ReadOutcome last = files_.ReadFile(lastPath, kMaxSmallFile, Links::Refuse); last.ok()) {
        std::string_view body;
        if (UnsealRecords(last.bytes, body) == ManifestProblem::None) {
            Reader r(body);
            if (auto n = r.Next("last", 1)) {
                if (auto value = Number<std::uint32_t>((*n)[0]); value && *value < 999'999'999)
                    number = *value + 1;
            }
        }
    }
    if (ListOutcome names = files_.ListDirectory(dir_); names.ok()) {
        for (const std::string& name : names.names) {
            if (std::optional<std::uint32_t> n = NumberOf(name)) number = std::max(number, *n + 1);
        }
    }
    // Never over another run: a name taken meanwhile (a writer that did not lock, a
    // directory made by hand) moves the run on to the next number.
    for (int attempt = 0;; ++attempt) {
        FileOutcome moved = files_.MoveDirectoryTo(work, RunDirectory(number));
        if (moved.ok()) break;
        if (moved.status != FileStatus::Changed || attempt >= 1000) return abandon(moved);
        ++number;
    }
    added.number = number;
    RecordWriter last;
    last.Word("last").Number(number).EndLine();
    files_.WriteStream(
        lastPath, [text = std::move(last).Sealed()](ByteSink& out) { out.Put(text); }, {},
        CompressedFiles::Flush::Later);
    files_.MakeDurable({lastPath}, {dir_});
    Trim(added);
    return added;
}

std::optional<RunHistory> HistoryOf(const Session& session, const Paths& paths,
                                    StoreServices& services) {
    if (!paths.FirstCopy() || session.store.withheld || services.store == nullptr)
        return std::nullopt;
    return std::optional<RunHistory>(std::in_place, services.store->Files(), services.store->Root(),
                                     paths.historyLimits);
}

}  // namespace tolmi
