#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "monitor/MainWindowModel.h"
#include "monitor/Services.h"

namespace tolmi {

// At start: for every ticked switch, delete the old copy, record the stamp, copy the file.
// A record whose backup path names the system file itself is left alone entirely.
void BackupSystemFiles(MainWindowModel& model, Services& services);

// At stop: compare the four records in order, whatever the switches show now.
void CheckSystemFiles(MainWindowModel& model, Services& services);

// Finds the first differing line of a changed system file and offers to open the editor.
void CompareSystemFile(const SystemFileBackup& record, const std::string& editorCommand,
                       Services& services);

// The stamp recorded for a modification time. It is only ever compared, never shown, so
// it is the exact second count: unlike a local-time text it cannot make two moments equal
// across a daylight-saving change.
std::string SystemFileStamp(std::int64_t mtime);

}  // namespace tolmi
