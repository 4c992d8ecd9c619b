/*
 * Turns a file, or a bare Wine start, into a command for the caller to run; nothing is started
 * here. The checks go from the path to the kind of file to what would run it, and the first that
 * fails supplies the error text in place of a command.
 */
#include "platform/ChosenProgramCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <QString>

#include "platform/HostPath.h"
#include "platform/Launcher.h"
#include "platform/PlatformTexts.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

// The file's extension, as Windows compares it: A-Z in any case.
bool HasExtension(const std::string& file, std::string_view extension) {
    // Only the file's end is lowered, so `extension` must come in lower case: "SETUP.EXE" matches
    // ".exe".
    return file.size() > extension.size() &&
           text::Lower(std::string_view(file).substr(file.size() - extension.size())) == extension;
}

ChosenProgramCommand Refused(const std::string& shownFile, const std::string& why) {
    return ChosenProgramCommand{std::nullopt, shownFile + why};
}

}  // namespace

ChosenProgramCommand CommandForChosenFile(const std::string& hostFile, std::string_view arguments,
                                          const std::optional<WinePrefix>& prefix) {
    if (hostFile.empty()) return ChosenProgramCommand{std::nullopt, PT().launchNoCommand};
    // Made absolute because the program starts in the file's directory: "tools/a.exe" would be
    // sought there as "tools/tools/a.exe".
    const std::string file = hostFile.front() == '/'
                                 ? hostFile
                                 : hostpath::Child(hostpath::CurrentDirectory(), hostFile);
    const std::string shown = text::FromUtf8(file);
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) return Refused(shown, PT().launchNotFound);
    if (!S_ISREG(st.st_mode)) return Refused(shown, PT().launchNotExecutable);

    ProgramCommand command;
    command.workingDirectory = hostpath::Parent(file);
    command.winePrefix = prefix;
    const bool exe = HasExtension(file, ".exe");
    const bool msi = HasExtension(file, ".msi");
    if (exe || msi) {
        const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
        if (wine.isEmpty())
            return Refused(shown, "\n" + (exe ? PT().launchNoWine : PT().launchNoWineForMsi));
        command.program = wine.toStdString();
        // Wine takes the host path of the file as it is, for a program and for msiexec.
        if (msi) command.arguments = {"msiexec", "/i"};
        command.arguments.push_back(file);
    } else {
        // Only a file run directly needs execute permission here; one handed to Wine does not.
        if (::access(file.c_str(), X_OK) != 0) return Refused(shown, PT().launchNotExecutable);
        command.program = file;
    }
    // Split while still CP932, which the splitter needs to tell trail bytes from backslashes; then
    // each word is converted. For an .msi, `/qn "A B"` ends up as msiexec, /i, the path, /qn, A B.
    for (const std::string& word : SplitCommandLine(arguments))
        command.arguments.push_back(text::ToUtf8(word));
    return ChosenProgramCommand{std::move(command), {}, exe || msi};
}

ChosenProgramCommand WineNoOpCommand(const WinePrefix& prefix) {
    const QString wine = QStandardPaths::findExecutable(QStringLiteral("wine"));
    if (wine.isEmpty()) return ChosenProgramCommand{std::nullopt, PT().launchNoWine};
    ProgramCommand command;
    command.program = wine.toStdString();
    command.arguments = {"cmd", "/c", "exit"};
    command.winePrefix = prefix;
    // Wine's own console output is no report.
    command.outputToStandardError = true;
    // throughWine stays false, as no chosen file is involved.
    return ChosenProgramCommand{std::move(command), {}};
}

}  // namespace tolmi
