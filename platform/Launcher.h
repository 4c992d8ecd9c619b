#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolmi {

struct LaunchResult {
    bool started = false;
    std::string error;  // CP932, why the program could not be started
};

// Starts a program detached from this one, never through a shell.
class Launcher {
public:
    virtual ~Launcher() = default;
    // `commandLine` (CP932) is split by the Windows command-line rules (blanks separate,
    // double quotes group); `lastArgument` (a host path, UTF-8) is appended as one argument.
    virtual LaunchResult Launch(std::string_view commandLine, const std::string& lastArgument) = 0;
};

// The Windows command-line rules: arguments separated by blanks or tabs; a double quote
// starts or ends a quoted part; 2n backslashes before a quote give n backslashes, 2n+1
// give n and a literal quote; other backslashes are literal.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace tolmi
