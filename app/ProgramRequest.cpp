/*
 * Sorts the command line into a request and builds the UTF-8 text for the two that print; stored
 * texts are converted, while the help file's path is appended as given.
 */
#include "app/ProgramRequest.h"

#include "monitor/Texts.h"
#include "platform/Text.h"

namespace tolmi {

ProgramRequest RequestOf(const std::vector<std::string>& args) {
    // Two arguments, such as --help --version, open the window.
    if (args.size() != 1) return ProgramRequest::OpenWindow;
    if (args.front() == "--help") return ProgramRequest::PrintUsage;
    if (args.front() == "--version") return ProgramRequest::PrintVersion;
    return ProgramRequest::OpenWindow;
}

std::string UsageText(const std::string& helpFileHostPath) {
    std::string usage = text::ToUtf8(T().usage);
    if (!helpFileHostPath.empty()) {
        usage += text::ToUtf8(T().usageHelpFile) + helpFileHostPath + "\n";
    }
    return usage;
}

std::string VersionText() {
    return std::string("tolmi ") + TOLMI_VERSION + "\n";
}

}  // namespace tolmi
