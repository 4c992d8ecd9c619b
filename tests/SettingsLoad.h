#pragma once

#include <string>

#include "app/Environment.h"
#include "app/MainWindowModel.h"
#include "app/Settings.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

namespace tolmi::testing {

// What the load step reads from the disk and the settings, in its order, without the
// window: `model.paths.instanceCount` and the screen size must be set before.
inline void ReadAsLoadStepDoes(MainWindowModel& model, const FileSystem& fs, const Profile& profile,
                               const std::string& programDirectory) {
    FormProgramDirectory(model, programDirectory);
    ReadWindowPosition(model, profile);
    ReadLanguageSetting(model, profile);
    ReadOptionSettings(model, profile);
    FindWindowsDirectory(model, fs);
    ReadBackupSettings(model, profile);
    if (model.paths.instanceCount == 1) ResolveSystemFiles(model, fs);
    ReadStoreSettings(model, profile);
    ReadEditorCommand(model, profile);
    ReadLogFileName(model, profile);
    LoadPatternList(model, profile);
}

}  // namespace tolmi::testing
