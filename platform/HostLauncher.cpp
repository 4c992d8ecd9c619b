#include "platform/HostLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/Text.h"

namespace tolmi {

namespace {

struct LaunchTexts {
    std::string noCommand = text::FromUtf8("起動するプログラムが指定されていません");
    std::string notFound = text::FromUtf8(": プログラムが見つかりません");
    std::string notExecutable = text::FromUtf8(": 実行できるファイルではありません");
    std::string failed = text::FromUtf8(": プログラムを起動できません");
};

const LaunchTexts& Texts() {
    static const LaunchTexts texts;
    return texts;
}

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

}  // namespace

HostLauncher::HostLauncher(const FileSystem& fs) : fs_(fs) {}

LaunchResult HostLauncher::Launch(std::string_view commandLine, const std::string& lastArgument) {
    std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty() || words.front().empty()) return Failure(Texts().noCommand);
    const std::string& program = words.front();

    std::optional<QString> executable = FindProgram(fs_, program);
    if (!executable) return Failure(program + Texts().notFound);
    QFileInfo info(*executable);
    if (!info.isFile() || !info.isExecutable()) return Failure(program + Texts().notExecutable);

    QStringList arguments;
    for (std::size_t i = 1; i < words.size(); ++i) arguments << FromCp932(words[i]);
    arguments << QString::fromStdString(lastArgument);

    // An argument vector handed to exec: no shell ever sees the command line or the path.
    if (!QProcess::startDetached(*executable, arguments)) return Failure(program + Texts().failed);
    return LaunchResult{true, {}};
}

}  // namespace tolmi
