#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/Session.h"
#include "monitor/StatusRows.h"
#include "monitor/SystemFiles.h"
#include "platform/FileSystem.h"

namespace tolmi {

// One row of a stopped run's report, with everything a reader of the report needs beside
// the row as listed.
struct ReportRow {
    RowKind kind = RowKind::Updated;  // Deleted, Added or Updated
    bool done = false;                // its file was deleted or put back since the stop
    bool contentOnly = false;         // updated though its time shows no change (内容も比較)
    bool exactName = true;            // false: the name holds substitutes for the host's
    std::string text;          // CP932: the row as the list, the log and the clipboard have it
    std::string name;          // CP932: the lower-cased DOS name, as listed
    std::string time;          // "yy/mm/dd hh:nn:ss" as listed
    std::int64_t mtimeNs = 0;  // the modification time, nanoseconds since the epoch
    std::string hostPath;      // the exact host file (bytes as the directory has them)

    // The row's marks for other programs: "done", "content", "substitute".
    std::vector<std::string> Tags() const;
    // The second the row lists, in full.
    std::int64_t Seconds() const;
};

// The report of a stopped run as a value: what `tolmi-cli stop` and `show` print, what the
// history keeps, what is compared and exported. Rows in the report's own order.
struct RunReport {
    std::string field;      // CP932: the pattern, trimmed and lower-cased
    std::string dirPart;    // CP932: its directory part
    std::string hostDir;    // the host directory the run watched
    std::string startTime;  // "mm/dd(ddd) hh:nn"
    std::string stopTime;
    std::int64_t startSeconds = 0;  // the same moments in full; 0 when not known
    std::int64_t stopSeconds = 0;
    std::vector<ReportRow> rows;
    std::vector<StartupFileChange> sysfiles;
    std::vector<std::string> excludes;    // CP932: the exclude list in force
    std::vector<std::string> excluded;    // CP932: files an exclude left out of the run
    std::vector<std::string> unreadable;  // CP932: entries the start or the stop could not read
    // CP932: why the start's or the stop's search did not read its directory to the end;
    // a file it missed is then in no row.
    std::vector<std::string> incomplete;
    // A calibration's report: what changed while nothing but a no-op ran (or the machine
    // idled), kept apart from the runs and never logged.
    bool calibration = false;

    // The path of a row's file below the watched directory, as the host names it.
    std::string RelativePath(const ReportRow& row) const;
};

// The report of the session's run, which has stopped; `sysfiles` as the stop found them.
RunReport ReportOf(const Session& session, std::vector<StartupFileChange> sysfiles = {});

// The report of the session's stopped run for the history and the command line: its rows
// with the start-up file changes `sysfiles` and the exclude list, and each row's
// modification time to the nanosecond where the file still shows the second the row lists.
RunReport StoppedRunReport(const Session& session, std::vector<StartupFileChange> sysfiles);

}  // namespace tolmi
