/*
 * Reads a Wine registry file in one pass over its lines. Parse checks the size and the first line,
 * then carries the current key along, so that flags, times and values land in the key whose header
 * came last. ClosingQuote finds where a name or path ends in the raw text, and UnescapeWineString
 * decodes it only afterwards, since decoding first would make an escaped quote look like a closing
 * one. Names and paths are stored decoded, value data as written. The first line that does not
 * parse ends the reading.
 */
#include "registry/WineRegistryFile.h"

#include <cctype>

#include "platform/Text.h"

namespace tolmi::registry {

using text::Utf16ToUtf8;
using text::Utf8ToUtf16;

namespace {

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";
constexpr std::string_view kRelativeTo = ";; All keys relative to ";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits the file into lines without their line ends; `cutShort` tells whether the last
// line lacks its line end.
std::vector<std::string_view> SplitLines(std::string_view bytes, bool* cutShort) {
    // The lines are views into `bytes`, which has to outlive them. *cutShort is set to true or
    // left alone, so the caller starts it as false.
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        std::size_t end = bytes.find('\n', begin);
        if (end == std::string_view::npos) {
            *cutShort = true;
            lines.push_back(bytes.substr(begin));
            break;
        }
        std::string_view line = bytes.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // After a final line end this is the size itself, so no empty line is added at the end.
        begin = end + 1;
    }
    return lines;
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

}  // namespace

std::size_t ClosingQuote(std::string_view line, std::size_t from, char quote) {
    for (std::size_t i = from; i < line.size(); ++i) {
        // Whatever follows a backslash is skipped, so a\"b" searched from 0 gives 4, not 2. After
        // a backslash at the line's end the index runs past the size and the result is npos.
        if (line[i] == '\\') {
            ++i;
            continue;
        }
        if (line[i] == quote) return i;
    }
    return std::string_view::npos;
}

// Decoding goes on after a broken "\x" or bad UTF-8 and reports it through `ok` at the end; a
// backslash with nothing after it stops the loop.
std::u16string UnescapeWineString(std::string_view s, bool* ok) {
    std::u16string out;
    out.reserve(s.size());
    bool good = true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80 && c != '\\') {
            out += static_cast<char16_t>(c);
            continue;
        }
        if (c != '\\') {
            // Wine writes only ASCII here; a raw UTF-8 byte from another writer is taken as
            // UTF-8 so that nothing is lost.
            std::size_t end = i + 1;
            while (end < s.size() && s[end] != '\\' && static_cast<unsigned char>(s[end]) >= 0x80) ++end;
            bool valid = true;
            // The run of high bytes is converted as a whole, because one character may take
            // several of them.
            out += Utf8ToUtf16(s.substr(i, end - i), &valid);
            good = good && valid;
            // The loop's own ++i then moves on to `end`.
            i = end - 1;
            continue;
        }
        if (i + 1 >= s.size()) {
            good = false;
            break;
        }
        char e = s[++i];
        switch (e) {
            case 'a': out += u'\a'; break;
            case 'b': out += u'\b'; break;
            case 't': out += u'\t'; break;
            case 'n': out += u'\n'; break;
            case 'v': out += u'\v'; break;
            case 'f': out += u'\f'; break;
            case 'r': out += u'\r'; break;
            case 'e': out += static_cast<char16_t>(0x1B); break;
            case 'x': {
                unsigned value = 0;
                int digits = 0;
                // Takes at most four digits, so "\x00411" is "A" followed by "1". Each escape is
                // one UTF-16 unit; a character outside the basic plane needs two of them in a row.
                while (digits < 4 && i + 1 < s.size() && HexDigit(s[i + 1]) >= 0) {
                    value = value * 16 + static_cast<unsigned>(HexDigit(s[++i]));
                    ++digits;
                }
                if (digits == 0) {
                    // The replacement character keeps the place of the broken escape visible in
                    // the result.
                    good = false;
                    out += u'\uFFFD';
                } else {
                    out += static_cast<char16_t>(value);
                }
                break;
            }
            default:
                // One to three octal digits: "\0" is a NUL and "\101" is 65, "A". The largest,
                // "\777", is 511 and fits one unit.
                if (e >= '0' && e <= '7') {
                    unsigned value = static_cast<unsigned>(e - '0');
                    int digits = 1;
                    while (digits < 3 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7') {
                        value = value * 8 + static_cast<unsigned>(s[++i] - '0');
                        ++digits;
                    }
                    out += static_cast<char16_t>(value);
                } else {
                    // Other characters stand for themselves, which covers "\\", "\"" and "\]". The
                    // cast through unsigned char keeps a byte from 0x80 up from being
                    // sign-extended.
                    out += static_cast<char16_t>(static_cast<unsigned char>(e));
                }
        }
    }
    if (ok) *ok = good;
    return out;
}

// Bytes outside A to Z are left alone, so UTF-8 sequences stay whole and letters beyond ASCII keep
// their case.
std::string FoldCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool LooksLikeWineRegistry(std::string_view bytes) {
    if (bytes.substr(0, kHeader.size()) != kHeader) return false;
    std::string_view rest = bytes.substr(kHeader.size());
    // The header has to fill its line: a longer version number such as "Version 20" is refused.
    return rest.empty() || rest.front() == '\n' || rest.front() == '\r';
}

WineRegistryFile WineRegistryFile::Parse(std::string_view bytes) {
    WineRegistryFile file;
    // Records the problem and returns a copy of the file with the keys read up to then.
    auto fail = [&file](RegistryProblem problem, std::size_t line) {
        file.problem = problem;
        file.problemLine = line;
        return file;
    };
    if (bytes.size() > kMaxBytes) return fail(RegistryProblem::TooLarge, 0);
    if (!LooksLikeWineRegistry(bytes)) return fail(RegistryProblem::NotWineRegistry, 1);

    bool cutShort = false;
    std::vector<std::string_view> lines = SplitLines(bytes, &cutShort);
    // Points into file.keys. Adding a key may move the vector's storage, so the pointer is set
    // anew right after each emplace_back.
    RegistryKey* key = nullptr;
    // Starts at the second line, since the first was checked above; line numbers are therefore n +
    // 1.
    for (std::size_t n = 1; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        std::size_t lineNumber = n + 1;
        if (line.empty()) continue;
        if (line.front() == ';') {
            if (line.substr(0, kRelativeTo.size()) == kRelativeTo)
                file.relativeTo = Utf16ToUtf8(UnescapeWineString(line.substr(kRelativeTo.size())));
            continue;
        }
        if (line.front() == '[') {
            // The same search as for quotes, with "]" as the end, so an escaped "\]" in a path
            // does not close it.
            std::size_t close = ClosingQuote(line, 1, ']');
            if (close == std::string_view::npos) return fail(RegistryProblem::BrokenKeyLine, lineNumber);
            bool good = true;
            std::u16string path = UnescapeWineString(line.substr(1, close - 1), &good);
            if (!good) return fail(RegistryProblem::BrokenEscape, lineNumber);
            RegistryKey& added = file.keys.emplace_back();
            added.path = Utf16ToUtf8(path);
            added.stamp = std::string(TrimLeft(line.substr(close + 1)));
            added.line = lineNumber;
            key = &added;
            continue;
        }
        if (line.front() == '#') {
            // Options before the first key ("#arch=win64") belong to the file, not to a key.
            if (!key) continue;
            // The time is kept apart from the values, so that a new time does not read as a
            // changed value.
            if (line.substr(0, 6) == "#time=") {
                key->time = std::string(line.substr(6));
                continue;
            }
            std::size_t equals = line.find('=');
            RegistryValue& flag = key->values.emplace_back();
            flag.flag = true;
            // Without "=" the position is npos and the whole line becomes the name: "#link" is a
            // flag with empty data.
            flag.name = std::string(line.substr(0, equals));
            if (equals != std::string_view::npos) flag.data = std::string(line.substr(equals + 1));
            continue;
        }
        if (!key) return fail(RegistryProblem::BrokenValueLine, lineNumber);
        RegistryValue value;
        std::size_t equals;
        if (line.front() == '@') {
            value.defaultValue = true;
            equals = 1;
        } else if (line.front() == '"') {
            std::size_t close = ClosingQuote(line, 1);
            if (close == std::string_view::npos) return fail(RegistryProblem::BrokenValueLine, lineNumber);
            bool good = true;
            value.name = Utf16ToUtf8(UnescapeWineString(line.substr(1, close - 1), &good));
            if (!good) return fail(RegistryProblem::BrokenEscape, lineNumber);
            equals = close + 1;
        } else {
            return fail(RegistryProblem::BrokenValueLine, lineNumber);
        }
        // The length is tested first, as a name may be the last thing on its line.
        if (equals >= line.size() || line[equals] != '=')
            return fail(RegistryProblem::BrokenValueLine, lineNumber);
        std::string_view data = line.substr(equals + 1);
        value.data = std::string(data);
        // Binary data is folded over several lines, each but the last ending in "\".
        bool binary = data.substr(0, 3) == "hex";
        while (binary && !value.data.empty() && value.data.back() == '\\') {
            // Drops the backslash and joins the next line without its indent: "hex:01,\" and "
            // 02" become "hex:01,02". The inner ++n uses those lines up, so the outer loop does
            // not see them as values.
            value.data.pop_back();
            // Reported at the value's first line, not at the last continuation.
            if (n + 1 >= lines.size()) return fail(RegistryProblem::CutShort, lineNumber);
            value.data += TrimLeft(lines[++n]);
        }
        key->values.push_back(std::move(value));
    }
    // Tested last, so a broken line found on the way is reported instead. What the unfinished last
    // line gave is already in the keys.
    if (cutShort) return fail(RegistryProblem::CutShort, lines.size());
    return file;
}

}  // namespace tolmi::registry
