/*
 * Builds a report value out of a session's rows and snapshots, so that the result no longer
 * depends on the session. ReportOf copies the run's texts, times and rows and gathers what the
 * start and working snapshots skipped or failed to finish. StoppedRunReport begins with that
 * report, adds the excludes, then looks at the host files to refine times that are whole seconds
 * until then. The session is only read.
 */
#include "monitor/RunReport.h"

#include <algorithm>
#include <utility>

#include "monitor/Snapshot.h"
#include "monitor/SystemFiles.h"
#include "platform/TimeText.h"

namespace tolmi {

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// Whether the start listed the file of an updated row with the time it shows now: the
// content comparison found it, not its time.
bool SameTimeAtStart(const Snapshot& start, const std::string& name, std::int64_t mtime) {
    const std::string time = SnapshotTimeText(mtime);
    const SnapshotEntries& entries = start.entries;
    // The search takes a positive CompareNames as "entry comes before name", so it relies on the
    // snapshot being sorted in that same order.
    auto lo = std::lower_bound(
        entries.begin(), entries.end(), name,
        [](const SnapshotEntry& e, const std::string& n) { return CompareNames(e.Name(), n) > 0; });
    // Several entries may share one name, so each of them is tried before the answer is no.
    for (auto it = lo; it != entries.end() && it->Name() == name; ++it) {
        if (SnapshotTimeText(it->Mtime()) == time) return true;
    }
    return false;
}

void AppendAll(std::vector<std::string>& to, const std::vector<std::string>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

std::vector<std::string> ReportRow::Tags() const {
    std::vector<std::string> tags;
    if (done) tags.emplace_back("done");
    if (contentOnly) tags.emplace_back("content");
    if (!exactName) tags.emplace_back("substitute");
    return tags;
}

std::int64_t ReportRow::Seconds() const {
    // Rounds down, also before the epoch, where plain division would round toward zero:
    // -1'500'000'000 ns gives -2, not -1. That matches a stamp of -2 seconds plus 500'000'000
    // nanoseconds.
    return mtimeNs >= 0 ? mtimeNs / kNanosecondsPerSecond
                        : -((-mtimeNs + kNanosecondsPerSecond - 1) / kNanosecondsPerSecond);
}

std::string RunReport::RelativePath(const ReportRow& row) const {
    if (!hostDir.empty() && row.hostPath.size() > hostDir.size() &&
        row.hostPath.compare(0, hostDir.size(), hostDir) == 0) {
        std::size_t from = hostDir.size();
        if (hostDir.back() != '/') {
            // A matching prefix must end at a separator: with hostDir "/w/a", "/w/a/b/c" gives
            // "b/c", but "/w/ab/c" lies elsewhere and gives just "c".
            if (row.hostPath[from] != '/') return row.hostPath.substr(row.hostPath.rfind('/') + 1);
            ++from;
        }
        return row.hostPath.substr(from);
    }
    const std::size_t slash = row.hostPath.rfind('/');
    return slash == std::string::npos ? row.hostPath : row.hostPath.substr(slash + 1);
}

RunReport ReportOf(const Session& session, std::vector<StartupFileChange> sysfiles) {
    RunReport report;
    report.field = session.pattern;
    report.dirPart = session.dirPart;
    // The working snapshot's directory wins; the start's stands in when that one is empty.
    report.hostDir =
        !session.working.hostDir.empty() ? session.working.hostDir : session.start.hostDir;
    report.startTime = session.startTime;
    report.stopTime = session.stopTime;
    report.startSeconds = session.startSeconds;
    report.stopSeconds = session.stopSeconds;
    const StatusRows& rows = session.rows;
    report.rows.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Listing rows are no findings, so an index into the report's rows need not match one into
        // the session's.
        if (rows.Kind(i) == RowKind::Listing) continue;
        const SnapshotEntry& entry = rows.Entry(i);
        ReportRow row;
        row.kind = rows.Kind(i);
        row.done = rows.Marked(i);
        row.exactName = entry.ExactName();
        row.name = std::string(entry.Name());
        row.contentOnly =
            row.kind == RowKind::Updated && SameTimeAtStart(session.start, row.name, entry.Mtime());
        row.time = SnapshotTimeText(entry.Mtime());
        row.mtimeNs = entry.Mtime() * kNanosecondsPerSecond;
        row.text = rows.Text(i);
        row.hostPath = rows.HostPath(i);
        report.rows.push_back(std::move(row));
    }
    report.sysfiles = std::move(sysfiles);
    // The start's entries come first, and one skipped by both snapshots appears twice.
    AppendAll(report.unreadable, session.start.skipped);
    AppendAll(report.unreadable, session.working.skipped);
    for (const Snapshot* walk : {&session.start, &session.working}) {
        if (!walk->complete) report.incomplete.push_back(walk->failure);
    }
    return report;
}

RunReport StoppedRunReport(const Session& session, std::vector<StartupFileChange> sysfiles) {
    RunReport report = ReportOf(session, std::move(sysfiles));
    for (const ExcludedEntry& e : session.excluded) report.excluded.push_back(e.name);
    report.excludes = session.excludes;
    // The nanoseconds of a file that still shows the second its row lists; the listing keeps
    // whole seconds, and so does every rule that compares them.
    for (ReportRow& row : report.rows) {
        if (row.kind == RowKind::Deleted) continue;
        // A link keeps the whole second: its own time is not the file's.
        const HostEntry entry = FileSystem::HostEntryAt(row.hostPath);
        // A file written again since the stop shows another second, so its row keeps the listed
        // time.
        if (entry.kind != HostEntry::Kind::File || entry.stamp.seconds != row.Seconds()) continue;
        row.mtimeNs = entry.stamp.seconds * kNanosecondsPerSecond + entry.stamp.nanoseconds;
    }
    return report;
}

}  // namespace tolmi
