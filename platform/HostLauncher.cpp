#include "platform/HostLauncher.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/ErrorText.h"
#include "platform/PlatformTexts.h"
#include "platform/Text.h"
#include "platform/WatchedStart.h"

namespace tolmi {

namespace {

QString FromCp932(std::string_view cp932) {
    return QString::fromStdString(text::ToUtf8(cp932));
}

bool NamesDosPath(std::string_view program) {
    bool drive =
        program.size() >= 2 && program[1] == ':' &&
        ((program[0] >= 'A' && program[0] <= 'Z') || (program[0] >= 'a' && program[0] <= 'z'));
    return drive || text::LastBackslash(program) != std::string_view::npos;
}

// The host file to execute, nullopt when there is none.
std::optional<QString> FindProgram(const FileSystem& fs, std::string_view program) {
    if (NamesDosPath(program)) {
        std::optional<std::string> host = fs.ResolveExisting(program);
        if (!host) return std::nullopt;
        return QString::fromStdString(*host);
    }
    QString name = FromCp932(program);
    if (program.find('/') != std::string_view::npos) {
        if (!QFileInfo::exists(name)) return std::nullopt;
        return name;
    }
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty()) return std::nullopt;
    return found;
}

LaunchResult Failure(std::string error) {
    return LaunchResult{false, std::move(error)};
}

bool EndsWithIgnoringCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = s[s.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// A program written for Windows (notepad.exe, c:\hidemaru\hidemaru.exe): named by a DOS
// path, or by a name with one of the extensions Windows starts.
bool IsWindowsProgram(std::string_view program) {
    return NamesDosPath(program) || EndsWithIgnoringCase(program, ".exe") ||
           EndsWithIgnoringCase(program, ".com") || EndsWithIgnoringCase(program, ".bat");
}

// Whether exec can start the file itself: an ELF binary or a script. A DOS or Windows
// executable ("MZ") or a batch file is Wine's to run.
bool HostCanRun(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(4);
    return head == QByteArray::fromHex("7f454c46") || head.startsWith("#!");
}

// A DOS or Windows executable: what Wine can load.
bool IsWindowsExecutable(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return f.read(2) == "MZ";
}

// How Wine names the host file, in its prefix's own drive mapping: "Z:\home\...", or
// "C:\windows\win.ini" for a file inside the prefix's drive C.
std::optional<QString> WinePath(const QString& winepath, const std::string& hostFile) {
    QProcess convert;
    convert.setStandardInputFile(QProcess::nullDevice());
    convert.start(winepath, {QStringLiteral("-w"), QString::fromStdString(hostFile)});
    // A fresh prefix is set up by the first Wine program, which takes a while.
    constexpr int kPatienceMs = 30000;
    if (!convert.waitForFinished(kPatienceMs)) {
        convert.kill();
        convert.waitForFinished();
        return std::nullopt;
    }
    if (convert.exitStatus() != QProcess::NormalExit || convert.exitCode() != 0)
        return std::nullopt;
    const QString path =
        QString::fromLocal8Bit(convert.readAllStandardOutput()).section('\n', 0, 0).trimmed();
    if (path.isEmpty()) return std::nullopt;
    return path;
}

}  // namespace

HostLauncher::HostLauncher(const FileSystem& fs, std::chrono::milliseconds wineWatch)
    : fs_(fs), wineWatch_(wineWatch) {}

LaunchResult HostLauncher::Launch(std::string_view commandLine, const std::string& lastArgument) {
    std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty() || words.front().empty()) return Failure(PT().launchNoCommand);
    const std::string& program = words.front();
    const bool windows = IsWindowsProgram(program);

    std::optional<QString> executable = FindProgram(fs_, program);
    const bool isFile = executable && QFileInfo(*executable).isFile();
    const bool runnable = isFile && QFileInfo(*executable).isExecutable();
    if (runnable && (!windows || HostCanRun(*executable))) {
        QStringList arguments;
        for (std::size_t i = 1; i < words.size(); ++i) arguments << FromCp932(words[i]);
        arguments << QString::fromStdString(lastArgument);
        // An argument vector handed to exec: no shell ever sees the command line or the path.
        if (!QProcess::startDetached(*executable, arguments))
            return Failure(program + PT().launchFailed);
        return LaunchResult{true, {}};
    }
    if (!windows)
        return Failure(program + (executable ? PT().launchNotExecutable : PT().launchNotFound));
    if (executable) {
        // Wine would take a text file or a directory too, and only complain on its standard
        // error once detached: it gets nothing but a Windows executable.
        if (!isFile || !IsWindowsExecutable(*executable))
            return Failure(program + PT().launchNotExecutable);
        return LaunchThroughWine(words, executable, lastArgument,
                                 program + PT().launchNotExecutable);
    }
    // A path names one file, which is not there. A bare name is for Wine to look up along
    // its own search path, inside the prefix (notepad.exe); it is watched as it starts.
    if (NamesDosPath(program) || program.find('/') != std::string::npos)
        return Failure(program + PT().launchNotFound);
    return LaunchThroughWine(words, std::nullopt, lastArgument, program + PT().launchNotFound);
}

LaunchResult HostLauncher::LaunchThroughWine(const std::vector<std::string>& words,
                                             const std::optional<QString>& hostProgram,
                                             const std::string& lastArgument,
                                             const std::string& hostFailure) {
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    const QString winepath = QStandardPaths::findExecutable(QStringLiteral("winepath"));
    if (wine.isEmpty() || winepath.isEmpty())
        return Failure(hostFailure + "\n" + PT().launchNoWine);
    const std::string& program = words.front();
    std::optional<QString> file = WinePath(winepath, lastArgument);
    if (!file)
        return Failure(program + PT().launchNoWinePath + "\n" + text::FromUtf8(lastArgument));

    // A program found on the host goes by its host path, which Wine accepts; one that is
    // not (notepad.exe) as written, for Wine to find in its prefix.
    std::vector<std::string> arguments{hostProgram ? QFile::encodeName(*hostProgram).toStdString()
                                                   : text::ToUtf8(program)};
    for (std::size_t i = 1; i < words.size(); ++i) arguments.push_back(text::ToUtf8(words[i]));
    arguments.push_back(file->toStdString());
    const WatchedStartResult started =
        StartWatched(QFile::encodeName(wine).toStdString(), arguments, wineWatch_);
    switch (started.kind) {
        case WatchedStartResult::Kind::Running:
        case WatchedStartResult::Kind::Ended:
            return LaunchResult{true, {}};
        case WatchedStartResult::Kind::Failed:
            return Failure(program + PT().launchWineFailed + std::to_string(started.code));
        case WatchedStartResult::Kind::Killed:
            return Failure(program + PT().launchWineKilled + std::to_string(started.code));
        case WatchedStartResult::Kind::NotStarted:
            break;
    }
    return Failure(program + PT().launchFailed + "\n" + ErrorText(started.code));
}

}  // namespace tolmi
