#include "app/Environment.h"

#include <cstddef>
#include <string_view>

#include "platform/Text.h"

namespace tolmi {

namespace {

constexpr std::size_t kWindowsDirectoryRoom = 79;
constexpr std::size_t kAssociationRoom = 179;

// Whether `needle` (single-byte text) occurs in `haystack` starting on a character
// boundary, so that the trail byte of a double-byte character never begins a match.
bool ContainsAtCharacter(std::string_view haystack, std::string_view needle) {
    for (std::size_t i = 0; i < haystack.size(); ++i) {
        if (haystack.compare(i, needle.size(), needle) == 0) return true;
        if (text::IsLeadByte(static_cast<unsigned char>(haystack[i]))) ++i;
    }
    return false;
}

}  // namespace

void FormProgramDirectory(MainWindowModel& model, const std::string& programDirectory) {
    // An empty directory stays empty, so that the files are looked for in the current
    // directory rather than in the root of the current drive. A directory outside every
    // drive comes in its host form, ending in "/", and takes no backslash.
    model.paths.programDir = programDirectory;
    if (!programDirectory.empty() && !text::EndsInSeparator(programDirectory)) {
        model.paths.programDir += '\\';
    }
    model.paths.settingsPath = model.paths.programDir + "tolmi.ini";
}

void FindWindowsDirectory(MainWindowModel& model, const FileSystem& fs) {
    model.paths.windowsDir = fs.GetWindowsDirectory(kWindowsDirectoryRoom);
}

std::string FindBootDrive(const FileSystem& fs) {
    std::string root;
    for (int drive = 0; drive <= 25; ++drive) {
        int type = fs.GetDriveType(drive);
        if (type == static_cast<int>(DriveType::Missing)) break;
        if (type != static_cast<int>(DriveType::Fixed)) continue;
        root = std::string(1, static_cast<char>('a' + drive)) + ":\\";
        bool config = fs.OrdinaryFileExists(root + "config.sys");
        bool autoexec = fs.OrdinaryFileExists(root + "autoexec.bat");
        if (config || autoexec) break;
    }
    return root;
}

void ResolveSystemFiles(MainWindowModel& model, const FileSystem& fs) {
    model.paths.bootRoot = FindBootDrive(fs);

    // With an empty boot root the first two are bare names, relative to the current
    // directory.
    const std::string paths[4] = {
        text::JoinPath(model.paths.bootRoot, "config.sys"),
        text::JoinPath(model.paths.bootRoot, "autoexec.bat"),
        text::JoinPath(model.paths.windowsDir, "\\win.ini"),
        text::JoinPath(model.paths.windowsDir, "\\system.ini"),
    };
    const char* const baseNames[4] = {"config.", "autoexec.", "win.", "system."};
    for (std::size_t i = 0; i < model.paths.systemFiles.size(); ++i) {
        model.paths.systemFiles[i].path = paths[i];
        model.paths.systemFiles[i].backupPath =
            text::JoinPath(model.paths.programDir, baseNames[i] + model.paths.backupExtension);
    }
}

void FormLogFilePath(MainWindowModel& model) {
    model.paths.logFilePath = text::JoinPath(model.paths.programDir, model.paths.logFileName);
}

std::string DefaultSearchPattern(const MainWindowModel& model) {
    return text::JoinPath(text::Lower(model.paths.windowsDir), "\\*.ini");
}

std::string DefaultEditorCommand(const Profile& profile) {
    std::string association = profile.GetProfileString("Extensions", "txt", "", kAssociationRoom);
    // A blank is never a trail byte, so the first 0x20 really ends the program name.
    std::string command = text::Lower(association.substr(0, association.find(' ')));
    if (command.empty()) return "notepad.exe";
    if (ContainsAtCharacter(command, "hidemaru")) command += " /b /j#line";
    return command;
}

}  // namespace tolmi
