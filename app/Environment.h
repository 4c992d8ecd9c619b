#pragma once

#include <string>

#include "app/MainWindowModel.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

namespace tolmi {

// Where the program's files and the system files lie, worked out once at load.

// Program directory (DOS, a backslash added unless it ends in one) and the settings path.
void FormProgramDirectory(MainWindowModel& model, const std::string& programDirectory);

// The Windows directory, from GetWindowsDirectory with room for 79 bytes.
void FindWindowsDirectory(MainWindowModel& model, const FileSystem& fs);

// The boot root ("c:\" or empty): the first fixed disk holding config.sys or autoexec.bat
// before the first missing drive, else the last fixed disk examined, else empty.
std::string FindBootDrive(const FileSystem& fs);

// Instance count 1 only: the boot root, the four system-file paths and backup paths.
void ResolveSystemFiles(MainWindowModel& model, const FileSystem& fs);

// Program directory + log file name.
void FormLogFilePath(MainWindowModel& model);

// The Windows directory lower-cased + "\*.ini".
std::string DefaultSearchPattern(const MainWindowModel& model);

// From [Extensions] txt of WIN.INI: the program before the first blank, lower-cased, with
// " /b /j#line" for hidemaru; "notepad.exe" when there is none.
std::string DefaultEditorCommand(const Profile& profile);

}  // namespace tolmi
