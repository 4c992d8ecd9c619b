#include "platform/Launcher.h"
#include "platform/Text.h"

namespace tolmi {

// Works on CP932 bytes: a double-byte character is copied whole, so its trail byte (which
// may be 0x5C, as in "表") never counts as a backslash. Blanks and quotes are below the
// trail-byte range, so a stray lead byte before one is a character of its own and the
// blank still separates, the quote still quotes.
std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;  // so that "" gives an empty argument
    bool quoted = false;
    std::size_t backslashes = 0;

    auto flushBackslashes = [&] {
        current.append(backslashes, '\\');
        backslashes = 0;
    };

    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        char c = commandLine[i];
        if (c == '\\') {
            ++backslashes;
            inArgument = true;
            continue;
        }
        if (c == '"') {
            current.append(backslashes / 2, '\\');
            bool literal = backslashes % 2 == 1;
            backslashes = 0;
            inArgument = true;
            if (literal) {
                current.push_back('"');
            } else {
                quoted = !quoted;
            }
            continue;
        }
        flushBackslashes();
        if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) args.push_back(std::move(current));
            current.clear();
            inArgument = false;
            continue;
        }
        inArgument = true;
        current.push_back(c);
        if (text::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < commandLine.size() &&
            text::IsTrailByte(static_cast<unsigned char>(commandLine[i + 1]))) {
            current.push_back(commandLine[++i]);
        }
    }
    flushBackslashes();
    if (inArgument) args.push_back(std::move(current));
    return args;
}

}  // namespace tolmi
