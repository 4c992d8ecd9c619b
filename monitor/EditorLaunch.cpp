/*
 * Puts the line number into the editor command, hands the command and the file's host path to the
 * launcher service, and shows a message box if the start fails.
 */
#include "monitor/EditorLaunch.h"

#include <string_view>

#include "monitor/Texts.h"

namespace tolmi {

namespace {

constexpr std::string_view kLineToken = "#line";

std::string EditorCommandForLine(const std::string& command, const std::string& lineNumber) {
    std::string result = command;
    // '#' is below every trail byte, so a byte search cannot hit half a character.
    std::size_t at = result.find(kLineToken);
    if (at != std::string::npos) result.replace(at, kLineToken.size(), lineNumber);
    return result;
}

}  // namespace

void LaunchEditor(const std::string& editorCommand, std::uint64_t line, const std::string& hostPath,
                  Services& services) {
    std::string command = EditorCommandForLine(editorCommand, std::to_string(line));
    LaunchResult launched = services.launcher.Launch(command, hostPath);
    if (!launched.started) {
        services.messageBox.Show(
            T().editorFailed + "\n" + command + "\n" + launched.error + "\n" + T().editorChooseHint,
            mb::kOk + mb::kIconExclamation);
    }
}

}  // namespace tolmi
