#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliArguments.h"
#include "cli/CliTexts.h"
#include "cli/CommandLineTool.h"
#include "platform/Text.h"

using namespace tolmi;

// tolmi-cli: the window's runs without a window. It needs no display and no Qt Widgets.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CliParse parsed = ParseCliArguments(args);
    if (!parsed.request) {
        const std::string message = text::ToUtf8(parsed.error) + "\n" +
                                    text::ToUtf8(CT().usage);
        std::fputs(message.c_str(), stderr);
        return cli_status::kUsage;
    }
    CommandLineTool tool(stdout, stderr);
    return tool.Run(*parsed.request);
}
