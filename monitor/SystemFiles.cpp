#include "monitor/SystemFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "monitor/EditorLaunch.h"
#include "monitor/Texts.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

// The host file the editor should open. The file was there a moment ago; should it have
// vanished since, the editor still gets the place where it belongs.
std::string EditorArgument(const FileSystem& fs, const std::string& path) {
    if (auto host = fs.ResolveExisting(path)) return *host;
    if (auto host = fs.ResolveForWrite(path)) return *host;
    return text::ToUtf8(path);
}

// 1-based number of the first line at which the two files differ, 0 when they hold the
// same lines. When one file ends before the other and every line they share is equal, the
// difference is the line after the shorter one's last line: the first line an installer
// appended, or the place where lines were removed. Both are read a piece at a time and no
// further than the first difference. nullopt when either cannot be read to that point.
std::optional<std::uint64_t> FirstDifferingLine(LineReader& current, LineReader& copy) {
    std::uint64_t line = 1;
    for (;;) {
        std::string_view a, b;
        bool aEnds = false, bEnds = false;
        bool moreA = current.Next(a, aEnds);
        bool moreB = copy.Next(b, bEnds);
        if (current.Failed() || copy.Failed()) return std::nullopt;
        if (!moreA && !moreB) return 0;
        if (moreA != moreB || aEnds != bEnds || a != b) return line;
        if (aEnds) ++line;
    }
}

}  // namespace

std::string SystemFileStamp(const FileStamp& stamp) {
    char nanoseconds[16];
    std::snprintf(nanoseconds, sizeof nanoseconds, "%09lld",
                  static_cast<long long>(stamp.nanoseconds));
    return std::to_string(stamp.seconds) + "." + nanoseconds + " " + std::to_string(stamp.size);
}

void BackupSystemFiles(Session& session, const Options& options, const Paths& paths,
                       Services& services) {
    const FileSystem& fs = services.fs;
    std::string failures;
    for (std::size_t i = 0; i < paths.systemFiles.size(); ++i) {
        if (!options.backup[i]) continue;
        const SystemFileBackup& record = paths.systemFiles[i];
        std::string& savedStamp = session.backupStamps[i];
        // A later copy of the program has no paths. And when the program directory is the
        // system file's own directory with its extension as the backup extension, the
        // "copy" is the system file: replacing it would destroy what we set out to guard.
        // Such a record gets no stamp either, so the stop never compares a file with
        // itself.
        if (record.path.empty() || record.backupPath.empty()) continue;
        if (fs.SameFile(record.path, record.backupPath)) continue;

        // No system file, nothing to copy: the previous copy and its stamp stay.
        if (!fs.ResolveExisting(record.path)) continue;

        // The new copy replaces the previous one only once it is complete, so a full disk
        // never costs the user the only copy there is. The stamp is the one of the content
        // that was copied.
        std::string error;
        FileStamp copied;
        if (fs.CopyFile(record.path, record.backupPath, &error, &copied)) {
            savedStamp = SystemFileStamp(copied);
        } else {
            // The copy on disk is from an earlier run; comparing with it at the stop would
            // point at changes this run did not make.
            savedStamp.clear();
            failures += "\n" + record.path + ": " + error;
        }
    }
    if (!failures.empty()) {
        services.messageBox.Show(T().backupFailed + failures, mb::kOk + mb::kIconExclamation);
    }
}

void CheckSystemFiles(const Session& session, const Paths& paths, Services& services) {
    for (std::size_t i = 0; i < paths.systemFiles.size(); ++i) {
        CompareSystemFile(paths.systemFiles[i], session.backupStamps[i], paths.editorCommand,
                          services);
    }
}

SystemFileChange CheckSystemFile(const SystemFileBackup& record, const std::string& savedStamp,
                                 const FileSystem& fs) {
    SystemFileChange change;
    if (savedStamp.empty()) return change;

    // A system file that is gone has no line to open an editor at, and its copy is still
    // on disk for the user; there is nothing to ask.
    std::optional<FileStamp> stamp = fs.Stamp(record.path);
    if (!stamp) return change;
    if (SystemFileStamp(*stamp) == savedStamp) return change;

    // The file did change. If either side cannot be read (the copy was removed, a read
    // error) no line can be named, but keeping quiet would lose the change.
    auto cannotCompare = [&change](const std::string& unreadable, const std::string& why) {
        change.state = SystemFileChange::State::CannotCompare;
        change.unreadable = unreadable;
        change.why = why;
        return change;
    };
    std::string error;
    std::optional<LineReader> current = fs.OpenLines(record.path, &error);
    if (!current) return cannotCompare(record.path, error);
    std::optional<LineReader> copy = fs.OpenLines(record.backupPath, &error);
    if (!copy) return cannotCompare(record.backupPath, error);

    std::optional<std::uint64_t> line = FirstDifferingLine(*current, *copy);
    if (!line) {
        if (current->Failed()) return cannotCompare(record.path, current->Error());
        return cannotCompare(record.backupPath, copy->Error());
    }
    if (*line == 0) return change;
    change.state = SystemFileChange::State::Differs;
    change.line = *line;
    return change;
}

void CompareSystemFile(const SystemFileBackup& record, const std::string& savedStamp,
                       const std::string& editorCommand, Services& services) {
    const SystemFileChange change = CheckSystemFile(record, savedStamp, services.fs);
    if (change.state == SystemFileChange::State::CannotCompare) {
        services.messageBox.Show(
            record.path + T().cannotCompare + "\n" + change.unreadable + "\n" + change.why,
            mb::kOk + mb::kIconExclamation);
        return;
    }
    if (change.state != SystemFileChange::State::Differs) return;
    std::string number = std::to_string(change.line);

    std::string message =
        record.path + T().changedAt + " " + number + T().changedAtSuffix + "\n" + T().openEditor;
    if (services.messageBox.Show(message, mb::kYesNo + mb::kIconQuestion) != mb::kIdYes) return;

    LaunchEditor(editorCommand, change.line, EditorArgument(services.fs, record.path), services);
}

std::vector<StartupFileChange> StartupFileChanges(const Session& session, const Paths& paths,
                                                  const FileSystem& fs) {
    std::vector<StartupFileChange> changes;
    for (std::size_t i = 0; i < paths.systemFiles.size(); ++i) {
        const SystemFileBackup& record = paths.systemFiles[i];
        const SystemFileChange change = CheckSystemFile(record, session.backupStamps[i], fs);
        switch (change.state) {
            case SystemFileChange::State::Unchanged:
                break;
            case SystemFileChange::State::Differs:
                changes.push_back({record.path, change.line, {}});
                break;
            case SystemFileChange::State::CannotCompare:
                changes.push_back({record.path, 0, change.unreadable + ": " + change.why});
                break;
        }
    }
    return changes;
}

}  // namespace tolmi
