/*
 * Turns the bytes apt sends its hook into a version, a command line and a list of package actions.
 * ReadToEnd collects the bytes, and Parse then cuts them into lines, reads the header if there is
 * one, and reads the actions in the form that version uses. A line that fits no form goes to
 * unreadLines and parsing goes on, except that a bad version line ends it.
 */
#include "hook/AptHookStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace tolmi::hook {

namespace {

// The views point into `line`, so they live only as long as its text. Too few fields give a
// shorter result, which Parse rejects by its count.
std::vector<std::string_view> Words(std::string_view line, std::size_t maxWords) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        if (words.size() + 1 == maxWords) {
            // The last field is the action, and a file name may hold blanks.
            words.push_back(line.substr(i));
            break;
        }
        std::size_t end = line.find(' ', i);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDirection(std::string_view w) {
    return w == "<" || w == ">" || w == "=";
}

}  // namespace

std::string AptHookStream::PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie inside the text: in "%2" the test is 2 < 2, so the % is copied as
        // it is.
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = HexDigit(s[i + 1]);
            const int lo = HexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                // The loop's own step passes the second digit. Decoded output is not looked at
                // again, so "%2541" becomes "%41", not "A".
                i += 2;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

AptHookInfo AptHookStream::Parse(std::string_view stream) {
    AptHookInfo info;
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < stream.size()) {
        std::size_t end = stream.find('\n', start);
        if (end == std::string_view::npos) end = stream.size();
        std::string_view line = stream.substr(start, end - start);
        // Without this a blank line ending in CR LF would not be empty and would not end the
        // configuration.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }

    std::size_t i = 0;
    if (!lines.empty() && lines[0].starts_with("VERSION ")) {
        int version = 0;
        const std::string_view number = lines[0].substr(8);
        const auto [ptr, ec] =
            std::from_chars(number.data(), number.data() + number.size(), version);
        // Returning here keeps the configuration that follows from being taken for version 1 file
        // names.
        if (ec != std::errc() || ptr != number.data() + number.size() || version < 2) {
            info.unreadLines.emplace_back(lines[0]);
            return info;
        }
        info.version = version;
        // The configuration, up to the blank line that ends it.
        for (i = 1; i < lines.size() && !lines[i].empty(); ++i) {
            // Only the first = splits the line, so a value may hold more of them.
            const std::size_t eq = lines[i].find('=');
            if (eq == std::string_view::npos) {
                info.unreadLines.emplace_back(lines[i]);
                continue;
            }
            if (PercentDecode(lines[i].substr(0, eq)) == "CommandLine::AsString")
                info.commandLine = PercentDecode(lines[i].substr(eq + 1));
        }
        // Steps over the blank line. If the configuration ran to the end of the stream, i is
        // already past the last line and no actions are read.
        ++i;
    }

    for (; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty()) continue;
        AptPackageAction a;
        if (info.version == 1) {
            a.action = std::string(line);
            info.packages.push_back(std::move(a));
            continue;
        }
        // A version above 3 is read in the form of version 3.
        const bool three = info.version >= 3;
        const std::vector<std::string_view> w = Words(line, three ? 9 : 5);
        if (w.size() != (three ? 9u : 5u) || !IsDirection(w[three ? 4 : 2])) {
            info.unreadLines.emplace_back(line);
            continue;
        }
        a.name = w[0];
        a.oldVersion = w[1];
        if (three) {
            a.oldArch = w[2];
            a.oldMultiArch = w[3];
            a.direction = w[4];
            a.newVersion = w[5];
            a.newArch = w[6];
            a.newMultiArch = w[7];
            a.action = w[8];
        } else {
            a.direction = w[2];
            a.newVersion = w[3];
            a.action = w[4];
        }
        info.packages.push_back(std::move(a));
    }
    return info;
}

bool AptHookStream::ReadToEnd(int fd, std::string& out, std::size_t limit) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Testing the size first keeps the unsigned subtraction from wrapping. With a limit of 10
        // and 8 bytes held, a read of 5 adds 2, and later reads add nothing but still empty the
        // pipe.
        const std::size_t room = out.size() < limit ? limit - out.size() : 0;
        out.append(buffer, std::min<std::size_t>(room, static_cast<std::size_t>(n)));
    }
}

}  // namespace tolmi::hook
