/*
 * Turns a list of temporary file paths into one sealed text and back. ToText hashes the header and
 * the paths and appends the hash as the last line; Parse cuts that line off, hashes the rest again
 * and looks at the paths only if both agree. The result is all or nothing: one path of the wrong
 * form rejects the whole journal, while an empty list is valid.
 */
#include "store/RestoreJournal.h"

#include <algorithm>

#include "platform/ContentHash.h"

namespace tolmi {

namespace {

constexpr std::string_view kHeader = "TOLMI-RESTORE 1\n";
constexpr std::string_view kChecksum = "checksum ";

bool Alphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// For "/d/.a.ini.x1Y2z3" the name is 13 characters long, its tail is ".x1Y2z3" and inner is
// "a.ini". The shortest name that passes has nine, such as ".a.x1Y2z3".
bool TemporaryPath(std::string_view path) {
    if (path.size() < 2 || path.front() != '/') return false;
    std::string_view name = path.substr(path.rfind('/') + 1);
    constexpr std::size_t kTail = 7;  // "." and six characters
    if (name.size() < 1 + 1 + kTail || name.front() != '.' || name[name.size() - kTail] != '.')
        return false;
    std::string_view inner = name.substr(1, name.size() - 1 - kTail);
    if (inner == "." || inner == "..") return false;
    return std::all_of(name.end() - 6, name.end(), Alphanumeric);
}

}  // namespace

std::string RestoreJournal::ToText() const {
    std::string body(kHeader);
    for (const std::string& path : temporaries) {
        body += path;
        body += '\0';
    }
    return body + std::string(kChecksum) + ContentHash::ToHex(ContentHash::Of(body)) + "\n";
}

std::optional<RestoreJournal> RestoreJournal::Parse(std::string_view text) {
    // The hash of zero only supplies the digit count, so ToHex must give every hash the same
    // width. The size check below also keeps text.size() - lineSize from wrapping.
    const std::size_t lineSize = kChecksum.size() + ContentHash::ToHex(0).size() + 1;
    if (text.size() < kHeader.size() + lineSize || text.substr(0, kHeader.size()) != kHeader)
        return std::nullopt;
    std::string_view body = text.substr(0, text.size() - lineSize);
    std::string_view line = text.substr(body.size());
    std::uint64_t stored = 0;
    if (line.substr(0, kChecksum.size()) != kChecksum || line.back() != '\n' ||
        !ContentHash::FromHex(line.substr(kChecksum.size(), lineSize - kChecksum.size() - 1),
                              stored) ||
        ContentHash::Of(body) != stored) {
        return std::nullopt;
    }
    RestoreJournal journal;
    std::string_view rest = body.substr(kHeader.size());
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view path = rest.substr(0, end);
        if (!TemporaryPath(path)) return std::nullopt;
        journal.temporaries.emplace_back(path);
        rest.remove_prefix(end + 1);
    }
    return journal;
}

}  // namespace tolmi
