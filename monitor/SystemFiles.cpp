#include "monitor/SystemFiles.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/Text.h"

namespace tolmi {

namespace {

constexpr std::string_view kLineToken = "#line";

// The command with its first "#line" replaced by the line number; later ones stay.
std::string EditorCommandForLine(const std::string& command, const std::string& lineNumber) {
    std::string result = command;
    // '#' is below every trail byte, so a byte search cannot hit half a character.
    std::size_t at = result.find(kLineToken);
    if (at != std::string::npos) result.replace(at, kLineToken.size(), lineNumber);
    return result;
}

// The host file the editor should open. The file was there a moment ago; should it have
// vanished since, the editor still gets the place where it belongs.
std::string EditorArgument(const FileSystem& fs, const std::string& path) {
    if (auto host = fs.ResolveExisting(path)) return *host;
    if (auto host = fs.ResolveForWrite(path)) return *host;
    return text::ToUtf8(path);
}

// 1-based number of the first differing line, 0 when the shorter file ends first.
std::size_t FirstDifferingLine(const std::vector<std::string>& current,
                               const std::vector<std::string>& copy) {
    std::size_t common = current.size() < copy.size() ? current.size() : copy.size();
    for (std::size_t i = 0; i < common; ++i) {
        if (current[i] != copy[i]) return i + 1;
    }
    return 0;
}

}  // namespace

std::string SystemFileStamp(std::int64_t mtime) {
    return std::to_string(mtime);
}

void BackupSystemFiles(MainWindowModel& model, Services& services) {
    const FileSystem& fs = services.fs;
    auto switches = model.BackupSwitches();
    for (std::size_t i = 0; i < model.systemFiles.size(); ++i) {
        if (!switches[i]->checked) continue;
        SystemFileBackup& record = model.systemFiles[i];
        // A later copy of the program has no paths. And when the program directory is the
        // system file's own directory with its extension as the backup extension, the
        // "copy" is the system file: deleting it would destroy what we set out to guard.
        // Such a record gets no stamp either, so the stop never compares a file with
        // itself.
        if (record.path.empty() || record.backupPath.empty()) continue;
        if (fs.SameFile(record.path, record.backupPath)) continue;

        // Each step may fail on its own (no such file, unwritable directory); the others
        // still run.
        fs.DeleteFile(record.backupPath);
        if (auto mtime = fs.FileTime(record.path)) record.savedStamp = SystemFileStamp(*mtime);
        fs.CopyFile(record.path, record.backupPath);
    }
}

void CheckSystemFiles(MainWindowModel& model, Services& services) {
    for (const SystemFileBackup& record : model.systemFiles) {
        CompareSystemFile(record, model.editorCommand, services);
    }
}

void CompareSystemFile(const SystemFileBackup& record, const std::string& editorCommand,
                       Services& services) {
    if (record.savedStamp.empty()) return;
    const FileSystem& fs = services.fs;

    // A system file that is gone has no line to open an editor at, and its copy is still
    // on disk for the user; there is nothing to ask.
    std::optional<std::int64_t> mtime = fs.FileTime(record.path);
    if (!mtime) return;
    if (SystemFileStamp(*mtime) == record.savedStamp) return;

    // The file did change. If either side cannot be read (most often the copy, when the
    // copy failed at start) no line can be named, but keeping quiet would lose the change.
    std::optional<std::vector<std::string>> current = fs.ReadLines(record.path);
    std::optional<std::vector<std::string>> copy =
        current ? fs.ReadLines(record.backupPath) : std::nullopt;
    if (!current || !copy) {
        const std::string& unreadable = current ? record.backupPath : record.path;
        services.messageBox.Show(record.path + T().cannotCompare + "\n" + unreadable,
                                 mb::kOk + mb::kIconExclamation);
        return;
    }

    std::size_t line = FirstDifferingLine(*current, *copy);
    if (line == 0) return;
    std::string number = std::to_string(line);

    std::string message =
        record.path + T().changedAt + " " + number + T().changedAtSuffix + "\n" + T().openEditor;
    if (services.messageBox.Show(message, mb::kYesNo + mb::kIconQuestion) != mb::kIdYes) return;

    std::string command = EditorCommandForLine(editorCommand, number);
    LaunchResult launched = services.launcher.Launch(command, EditorArgument(fs, record.path));
    if (!launched.started) {
        services.messageBox.Show(
            T().editorFailed + "\n" + command + "\n" + launched.error + "\n" + T().editorChooseHint,
            mb::kOk + mb::kIconExclamation);
    }
}

}  // namespace tolmi
