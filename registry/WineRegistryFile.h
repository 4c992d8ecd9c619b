#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolmi::registry {

// One value line of a key: its name (UTF-8, empty for the default value "@") and its data
// exactly as Wine wrote it after the "=", continuation lines joined. Key flags that Wine
// keeps as lines of their own ("#class=...", "#link") are values with `flag` set, named by
// the line's word, so that a key turning into a link is a change like any other.
struct RegistryValue {
    std::string name;
    std::string data;
    bool flag = false;
    bool defaultValue = false;  // "@"
};

// One "[path] stamp" section. The path is decoded (UTF-8, single backslashes); `stamp` and
// `time` are what Wine rewrites on every start and are never a change by themselves.
struct RegistryKey {
    std::string path;
    std::string stamp;
    std::string time;
    std::vector<RegistryValue> values;
    std::size_t line = 0;  // 1-based line of the key's header
};

enum class RegistryProblem {
    None,
    NotWineRegistry,  // the first line is not "WINE REGISTRY Version 2"
    CutShort,         // the file ends inside a line (no final line end, or a continuation)
    BrokenKeyLine,    // "[" without its closing "]"
    BrokenValueLine,  // a value line that does not parse (an unclosed name, no "=")
    BrokenEscape,     // a "\x" without a hex digit in a name or a path
    TooLarge,         // larger than a registry file could be; not read
};

// A parsed registry file. When `problem` is not None the keys read so far are kept, but the
// caller shows the plain line diff with the problem as a note.
struct WineRegistryFile {
    // Files above this size are not parsed: Wine's largest hives are a few MB.
    static constexpr std::size_t kMaxBytes = 64u << 20;

    RegistryProblem problem = RegistryProblem::None;
    std::size_t problemLine = 0;  // 1-based, 0 when the problem has no line
    std::string relativeTo;       // ";; All keys relative to ..." decoded
    std::vector<RegistryKey> keys;

    bool ok() const { return problem == RegistryProblem::None; }

    static WineRegistryFile Parse(std::string_view bytes);
};

// Whether the bytes begin like a Wine registry file (its first line).
bool LooksLikeWineRegistry(std::string_view bytes);

// Decodes Wine's escapes in a quoted string's inside (between the quotes): "\\", "\"",
// "\n" and the other C escapes, octal "\NNN" and hex "\xNNNN" (one to four digits, a UTF-16
// code unit). Returns UTF-16 code units; `ok` is false for a "\x" without a digit or a
// backslash at the end.
std::u16string UnescapeWineString(std::string_view inside, bool* ok = nullptr);

// Finds the closing quote of a string that starts after an opening quote at `from`,
// skipping escaped characters; npos when the line ends first.
std::size_t ClosingQuote(std::string_view line, std::size_t from, char quote = '"');

// ASCII lower-casing, for the case-insensitive key and value names of the registry.
std::string FoldCase(std::string_view s);

}  // namespace tolmi::registry
