#pragma once

#include <string_view>

#include "monitor/MainWindowModel.h"
#include "monitor/Services.h"

namespace tolmi {

// At start: for every ticked switch, delete the old copy, record the stamp, copy the file.
void BackupSystemFiles(MainWindowModel& model, Services& services);

// At stop: compare the four records in order, whatever the switches show now.
void CheckSystemFiles(MainWindowModel& model, Services& services);

// Finds the first differing line of a changed system file and offers to open the editor.
void CompareSystemFile(const SystemFileBackup& record, const std::string& editorCommand,
                       Services& services);

}  // namespace tolmi
