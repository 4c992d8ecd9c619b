#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/Services.h"
#include "monitor/Session.h"

namespace tolmi {

// At start: for every ticked switch, copy the file over its previous copy and record the
// stamp of what was copied. A copy that cannot be made leaves the previous one as it was,
// clears the stamp (the file is not compared at the stop) and is named, with the reason, in
// one box for all such files. A record whose backup path names the system file itself is
// left alone entirely.
void BackupSystemFiles(Session& session, const Options& options, const Paths& paths,
                       Services& services);

// At stop: compare the four records in order, whatever the switches are now.
void CheckSystemFiles(const Session& session, const Paths& paths, Services& services);

// What the stop finds of one start-up file against its backup.
struct SystemFileChange {
    enum class State {
        Unchanged,      // not backed up this run, gone, or the same lines as its copy
        Differs,        // `line` is the first line that differs
        CannotCompare,  // it changed, but `unreadable` could not be read: `why`
    };
    State state = State::Unchanged;
    std::uint64_t line = 0;
    std::string unreadable;  // CP932
    std::string why;         // CP932
};

// The comparison of a system file whose backup was made with `savedStamp` (nothing to
// compare when empty) with that backup, asking nothing.
SystemFileChange CheckSystemFile(const SystemFileBackup& record, const std::string& savedStamp,
                                 const FileSystem& fs);

// Finds the first differing line of a changed system file, whose backup was made with
// `savedStamp` (nothing to compare when empty), and offers to open the editor.
void CompareSystemFile(const SystemFileBackup& record, const std::string& savedStamp,
                       const std::string& editorCommand, Services& services);

// The stamp recorded for a file. It is only ever compared, never shown, so it is the host's
// full modification time (to the nanosecond, unlike a local-time text it cannot make two
// moments equal across a daylight-saving change) and the size: a file an installer changes
// within the second the run started is still seen to have changed.
std::string SystemFileStamp(const FileStamp& stamp);

// A start-up file that the stop found changed against its backup.
struct StartupFileChange {
    std::string file;        // CP932: the file's path as the program names it
    std::uint64_t line = 0;  // the first differing line; 0 when it could not be compared
    std::string problem;     // CP932: why not (the file that could not be read, and why)
};

// The start-up files the session's run changed, each compared with its backup now.
std::vector<StartupFileChange> StartupFileChanges(const Session& session, const Paths& paths,
                                                  const FileSystem& fs);

}  // namespace tolmi
