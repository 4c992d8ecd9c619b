#include "platform/ProfileFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/ErrorText.h"
#include "platform/HostHandles.h"
#include "platform/HostPath.h"
#include "platform/ReplaceFile.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

constexpr std::string_view kCrLf = "\r\n";

struct Line {
    std::string_view text;
    std::string_view end;  // "\r\n", "\r", "\n" or empty for a last line without one
};

enum class Kind { Other, Section, Key };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value;  // blanks around it removed, quotes kept
};

// A vertical tab counts as a blank, as it does for the Windows reader.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v';
}

std::string_view Trim(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// CR (0x0D) and LF (0x0A) are never trail bytes, so the split needs no character rules.
std::vector<Line> SplitLines(std::string_view content) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t pos = content.find_first_of("\r\n", start);
        if (pos == std::string_view::npos) {
            lines.push_back({content.substr(start), {}});
            break;
        }
        std::size_t endLength = 1;
        if (content[pos] == '\r' && pos + 1 < content.size() && content[pos + 1] == '\n') {
            endLength = 2;
        }
        lines.push_back({content.substr(start, pos - start), content.substr(pos, endLength)});
        start = pos + endLength;
    }
    return lines;
}

// The first "]" that is a character of its own: 0x5D can be the trail byte of a
// double-byte character.
std::size_t FirstCloseBracket(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (text::IsLeadByte(c)) {
            ++i;
        } else if (c == ']') {
            return i;
        }
    }
    return std::string_view::npos;
}

// Whether the text ends in a lead byte that has no trail byte after it.
bool EndsInLoneLeadByte(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (text::IsLeadByte(static_cast<unsigned char>(s[i]))) {
            if (i + 1 == s.size()) return true;
            ++i;
        }
    }
    return false;
}

Parsed Parse(std::string_view text) {
    Parsed p;
    std::size_t lead = 0;
    while (lead < text.size() && IsBlank(text[lead])) ++lead;
    std::string_view rest = text.substr(lead);
    if (rest.empty() || rest[0] == ';') return p;
    if (rest[0] == '[') {
        // The name ends at the first "]"; a header without one still opens its section.
        p.kind = Kind::Section;
        p.name = Trim(rest.substr(1, FirstCloseBracket(rest.substr(1))));
        return p;
    }
    // "=" (0x3D) is below the trail-byte range, so the first one is a real one.
    std::size_t eq = text.find('=', lead);
    if (eq == std::string_view::npos) return p;
    p.kind = Kind::Key;
    p.name = Trim(text.substr(lead, eq - lead));
    p.value = Trim(text.substr(eq + 1));
    return p;
}

bool SameName(std::string_view a, std::string_view wantedLower) {
    return a.size() == wantedLower.size() && text::Lower(a) == wantedLower;
}

bool IsQuoted(std::string_view v) {
    return v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
}

std::string_view StripQuotes(std::string_view v) {
    return IsQuoted(v) ? v.substr(1, v.size() - 2) : v;
}

// The value as it goes into the file: the reader removes one pair of enclosing quotes, so
// a value that is itself enclosed in quotes ("/opt/My Editor/ed") gets one pair more and
// reads back byte for byte. The value ends at its first CR, LF or NUL.
std::string StoredValue(std::string_view value) {
    using namespace std::string_view_literals;
    value = value.substr(0, value.find_first_of("\r\n\0"sv));
    if (!IsQuoted(Trim(value))) return std::string(value);
    return "\"" + std::string(value) + "\"";
}

bool IsBlankLine(std::string_view text) {
    return Trim(text).empty();
}

// Where a section and a key stand in a file's lines.
struct Location {
    std::size_t section = std::string_view::npos;
    std::size_t key = std::string_view::npos;
    std::size_t lastKey = std::string_view::npos;
    Parsed keyParsed;
};

Location Locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    const std::string wantedSection = text::Lower(Trim(section));
    const std::string wantedKey = text::Lower(Trim(key));
    Location loc;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Parsed p = Parse(lines[i].text);
        if (loc.section == std::string_view::npos) {
            if (p.kind == Kind::Section && SameName(p.name, wantedSection)) loc.section = i;
            continue;
        }
        if (p.kind == Kind::Section) break;  // only the first matching section counts
        if (p.kind != Kind::Key) continue;
        loc.lastKey = i;
        if (SameName(p.name, wantedKey)) {
            loc.key = i;
            loc.keyParsed = p;
            break;
        }
    }
    return loc;
}

bool HasAny(std::string_view s, std::string_view chars) {
    return s.find_first_of(chars) != std::string_view::npos;
}

bool NamesCanBeReadBack(std::string_view section, std::string_view key) {
    using namespace std::string_view_literals;
    std::string_view s = Trim(section);
    std::string_view k = Trim(key);
    if (s.empty() || HasAny(s, "\r\n\0"sv)) return false;
    // A header ends at its first real "]"; a lone lead byte at the end would take the
    // closing "]" as its trail byte.
    if (FirstCloseBracket(s) != std::string_view::npos || EndsInLoneLeadByte(s)) return false;
    if (HasAny(k, "\r\n\0="sv)) return false;
    if (!k.empty() && (k.front() == ';' || k.front() == '[')) return false;
    return true;
}

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Writes `bytes` over `target` with the given owner and mode; the temporary file never
// survives a failure.
bool WriteOver(const std::string& target, std::string_view bytes, const struct stat& like) {
    ReplaceFile file(target);
    if (!file.opened()) {
        errno = file.error();
        return false;
    }
    // Held for as long as the file is being written: how RemoveStaleTemporaries tells it
    // from one that a killed writer left behind.
    ::flock(file.fd(), LOCK_EX | LOCK_NB);
    bool ok = ::fchmod(file.fd(), like.st_mode & 07777) == 0;
    // Only a privileged writer can hand the file back to its owner; for anyone else the
    // owner is already right.
    if (ok && (like.st_uid != ::geteuid() || like.st_gid != ::getegid())) {
        if (::fchown(file.fd(), like.st_uid, like.st_gid) != 0) {
            // Keeping our own ownership is the best that can be done.
        }
    }
    return ok && WriteAll(file.fd(), bytes.data(), bytes.size()) && file.Commit();
}

// A writer killed between creating its temporary file and renaming it leaves that file
// behind for ever. Called with the target locked, so no other writer of this copy's kind is
// half-way; a temporary file that nobody holds locked is such a leftover.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string directory = hostpath::Parent(target);
    const std::string prefix = "." + target.substr(target.rfind('/') + 1) + ".";
    constexpr std::size_t kSuffix = 6;  // what mkostemp puts for "XXXXXX"
    DirHandle dir = OpenDir(directory);
    if (!dir) return;
    const int dfd = ::dirfd(dir.get());
    while (dirent* e = ::readdir(dir.get())) {
        std::string_view name = e->d_name;
        if (name.size() != prefix.size() + kSuffix || name.substr(0, prefix.size()) != prefix) {
            continue;
        }
        bool generated = true;
        for (char c : name.substr(prefix.size())) {
            generated = generated && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                                      (c >= 'A' && c <= 'Z'));
        }
        if (!generated) continue;
        Fd fd(::openat(dfd, e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Only a lock taken proves that no writer holds it; a file system without locks
        // keeps its temporary files rather than lose one being written.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(dfd, e->d_name, 0);
    }
}

}  // namespace

ProfileFile::ProfileFile(std::string hostPath) : hostPath_(std::move(hostPath)) {}

std::optional<std::string> ProfileFile::Find(std::string_view content, std::string_view section,
                                             std::string_view key) {
    std::vector<Line> lines = SplitLines(content);
    Location loc = Locate(lines, section, key);
    if (loc.key == std::string_view::npos) return std::nullopt;
    // The value is a C string to every Windows caller, so it ends at a NUL byte; a NUL
    // kept here would later cut a path or a command short somewhere else.
    std::string_view value = loc.keyParsed.value;
    value = Trim(value.substr(0, value.find('\0')));
    return std::string(StripQuotes(value));
}

std::string ProfileFile::Apply(std::string_view content, std::string_view section,
                               std::string_view key, std::string_view value) {
    const std::string stored = StoredValue(value);
    std::vector<Line> lines = SplitLines(content);
    Location loc = Locate(lines, section, key);
    std::string out;
    out.reserve(content.size() + key.size() + stored.size() + section.size() + 8);

    if (loc.key != std::string_view::npos) {
        const Line& line = lines[loc.key];
        const Parsed& p = loc.keyParsed;
        // The same value leaves the line as it is; another one makes it name=value, with
        // nothing of the old value, so that blanks never pile up from write to write.
        if (p.value == stored) return std::string(content);
        std::size_t lineStart = static_cast<std::size_t>(line.text.data() - content.data());
        out.append(content.substr(0, lineStart));
        out.append(p.name);
        out.append("=");
        out.append(stored);
        out.append(line.end.empty() ? kCrLf : line.end);
        out.append(content.substr(lineStart + line.text.size() + line.end.size()));
        return out;
    }

    const std::string newKey = std::string(Trim(key)) + "=" + stored + "\r\n";
    if (loc.section != std::string_view::npos) {
        std::size_t after = loc.lastKey != std::string_view::npos ? loc.lastKey : loc.section;
        const Line& line = lines[after];
        std::size_t cut = static_cast<std::size_t>(line.text.data() - content.data()) +
                          line.text.size() + line.end.size();
        out.append(content.substr(0, cut));
        if (line.end.empty()) out.append(kCrLf);
        out.append(newKey);
        out.append(content.substr(cut));
        return out;
    }

    out.append(content);
    if (!lines.empty()) {
        if (lines.back().end.empty()) out.append(kCrLf);
        if (!IsBlankLine(lines.back().text)) out.append(kCrLf);
    }
    out.append("[");
    out.append(Trim(section));
    out.append("]\r\n");
    out.append(newKey);
    return out;
}

long ProfileFile::LeadingNumber(std::string_view value) {
    std::size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) {
        negative = value[i] == '-';
        ++i;
    }
    long result = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        int digit = value[i] - '0';
        if (negative) {
            if (result < (LONG_MIN + digit) / 10) return LONG_MIN;
            result = result * 10 - digit;
        } else {
            if (result > (LONG_MAX - digit) / 10) return LONG_MAX;
            result = result * 10 + digit;
        }
    }
    return result;
}

std::optional<std::string> ProfileFile::Read(std::string_view section, std::string_view key) const {
    // Non-blocking so that a FIFO in the file's place cannot hang the reader.
    Fd fd(::open(hostPath_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::string content;
    if (!ReadAll(fd.get(), content)) return std::nullopt;
    return Find(content, section, key);
}

// Lock scheme: the writer locks the target file itself (flock on an fd of it), re-reads it
// through that fd, and renames the new version over it. A writer that was waiting for the
// lock then holds a lock on the old, replaced inode, so after locking it compares the
// inode it locked with the one the path names now and starts again when they differ. The
// same check covers a target that a failed first writer created and removed again. This
// leaves no lock file behind, and readers need no lock at all: the rename shows them
// either the old or the new file, never a half-written one.
bool ProfileFile::Write(std::string_view section, std::string_view key, std::string_view value,
                        std::string* error) const {
    // Every way out that fails says why; errno still holds the cause at each of them.
    auto fail = [error](int err) {
        if (error) *error = ErrorText(err);
        return false;
    };
    if (!NamesCanBeReadBack(section, key)) return fail(EINVAL);

    // A bounded number of rounds: each extra round means another writer replaced the file
    // in between, so this only ends early under a storm of writers.
    for (int round = 0; round < 1000; ++round) {
        // Write through a symbolic link to the file it names, so the link stays a link.
        std::string target;
        if (char* real = ::realpath(hostPath_.c_str(), nullptr)) {
            target = real;
            std::free(real);
        } else {
            int err = errno;
            struct stat lst {};
            if (err != ENOENT) return fail(err);
            // A link that points nowhere would make a file at a place nobody chose.
            if (::lstat(hostPath_.c_str(), &lst) == 0) return fail(ENOENT);
            target = hostPath_;
        }

        bool created = false;
        Fd fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (fd.get() < 0 && errno == ENOENT) {
            fd.Reset(
                ::open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
            if (fd.get() < 0 && errno == EEXIST) continue;  // another writer was quicker
            created = fd.get() >= 0;
        }
        if (fd.get() < 0) return fail(errno);  // read-only file, missing directory, no permission

        struct stat locked {};
        if (::fstat(fd.get(), &locked) != 0) return fail(errno);
        if (!S_ISREG(locked.st_mode)) {
            if (error) *error = NotOrdinaryFileText();
            return false;
        }

        // A file system without flock still gets its settings written, only unserialised.
        while (::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
        }

        struct stat now {};
        if (::stat(target.c_str(), &now) != 0 || !SameInode(now, locked)) continue;
        if (::fstat(fd.get(), &locked) != 0) return fail(errno);  // size and mode as of the lock
        RemoveStaleTemporaries(target);

        std::string content;
        if (::lseek(fd.get(), 0, SEEK_SET) != 0 || !ReadAll(fd.get(), content)) return fail(errno);
        std::string next = Apply(content, section, key, value);
        if (next == content) return true;
        if (WriteOver(target, next, locked)) return true;
        int err = errno;

        // Take back a file that only this writer made, so a failed write leaves no trace.
        if (created && ::stat(target.c_str(), &now) == 0 && SameInode(now, locked)) {
            ::unlink(target.c_str());
        }
        return fail(err);
    }
    return fail(EBUSY);
}

}  // namespace tolmi
