#include "platform/DosPaths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/HostHandles.h"
#include "platform/HostPath.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

using hostpath::Child;
using hostpath::CurrentDirectory;
using hostpath::Holds;

bool IsAscii(const char* s) {
    for (; *s; ++s) {
        if (static_cast<unsigned char>(*s) >= 0x80) return false;
    }
    return true;
}

bool AsciiEqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Splits at "\" and "/"; a trail byte 0x5C (as in "ソ") is no separator.
std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (text::IsLeadByte(static_cast<unsigned char>(path[i]))) {
            ++i;
            continue;
        }
        if (IsSeparator(path[i])) {
            if (i > begin) parts.push_back(path.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    if (begin < path.size()) parts.push_back(path.substr(begin));
    return parts;
}

// Position of the last separator, npos when there is none.
std::size_t LastSeparator(std::string_view path) {
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (text::IsLeadByte(static_cast<unsigned char>(path[i]))) {
            ++i;
        } else if (IsSeparator(path[i])) {
            found = i;
        }
    }
    return found;
}

// The host name of the entry `component` (CP932) in `dir`: the name as written when it
// exists, else its upper-case spelling, else its lower-case one, else the smallest host
// name whose DOS name equals it but for case; no choice depends on the directory's
// order. The two spellings come first because a drive's root may hold a million names,
// and one look-up each spares reading them all; the upper-case one is also the smallest
// host name of all the case variants. A host name with no exact DOS form is never picked
// by case: its substitute could stand for several names. `err` says why nothing was found;
// `listed`, when given, is set only when `dir` was read to its end without finding it, so
// that the entry is known not to be there.
std::optional<std::string> FindEntry(const std::string& dir, std::string_view component, int& err,
                                     bool* listed = nullptr) {
    std::string asWritten = text::ToUtf8(component);
    struct stat st;
    if (lstat(Child(dir, asWritten).c_str(), &st) == 0) return asWritten;

    for (const std::string& spelling : {text::Upper(component), text::Lower(component)}) {
        if (spelling == component) continue;
        std::string host = text::ToUtf8(spelling);
        // Bytes without a Unicode form would make it name a substitute, which the listing
        // below never takes for a match either.
        bool exact = true;
        if (text::DosNameOfHostName(host, &exact) != spelling || !exact) continue;
        if (lstat(Child(dir, host).c_str(), &st) == 0) return host;
    }

    DirHandle d = OpenDir(dir);
    if (!d) {
        err = errno;
        return std::nullopt;
    }
    std::string wanted = text::Lower(component);
    std::optional<std::string> best;
    for (;;) {
        errno = 0;
        dirent* e = readdir(d.get());
        if (!e) break;
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        bool same;
        if (IsAscii(name)) {
            same = AsciiEqualIgnoringCase(name, wanted);
        } else {
            bool exact = true;
            std::string cp932 = text::DosNameOfHostName(name, &exact);
            same = exact && text::Lower(cp932) == wanted;
        }
        if (same && (!best || std::string_view(name) < *best)) best = std::string(name);
    }
    // A listing cut short by a read error says nothing of the names it did not reach.
    if (errno != 0) {
        err = errno;
        return std::nullopt;
    }
    if (!best) {
        err = ENOENT;
        if (listed) *listed = true;
    }
    return best;
}

// Where a DOS path starts on the host, and the directory ".." may not leave.
struct PathStart {
    std::string base;
    std::string root;
    std::string_view rest;
};

// The program directory as the program names it, and the host directory it stands for.
struct Anchor {
    std::string_view dos;
    std::string_view host;
};

std::optional<PathStart> StartOf(const DriveTable& drives, const Anchor& anchor,
                                 std::string_view dos) {
    if (!anchor.dos.empty()) {
        std::string_view bare = anchor.dos.substr(0, anchor.dos.size() - 1);
        if (dos.substr(0, anchor.dos.size()) == anchor.dos || dos == bare) {
            std::string host(anchor.host);
            return PathStart{host, host, dos.substr(std::min(dos.size(), anchor.dos.size()))};
        }
    }

    auto driveHolding = [&](const std::string& hostPath) -> std::string {
        std::string found;
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const Drive* d = drives.Find(letter);
            if (!d || d->hostDir.empty() || !Holds(d->hostDir, hostPath)) continue;
            if (found.empty() || d->hostDir.size() > found.size()) found = d->hostDir;
        }
        return found;
    };

    if (dos.size() >= 2 && dos[1] == ':' &&
        ((dos[0] >= 'A' && dos[0] <= 'Z') || (dos[0] >= 'a' && dos[0] <= 'z'))) {
        const Drive* d = drives.Find(dos[0]);
        if (!d || d->hostDir.empty()) return std::nullopt;
        std::string_view rest = dos.substr(2);
        // "c:name" is relative to the drive's current directory: the process's one when it
        // lies on that drive, else the drive's root.
        std::string base = d->hostDir;
        if (rest.empty() || !IsSeparator(rest.front())) {
            std::string cwd = CurrentDirectory();
            if (Holds(d->hostDir, cwd)) base = cwd;
        }
        return PathStart{base, d->hostDir, rest};
    }
    if (!dos.empty() && dos.front() == '/') return PathStart{"/", "/", dos.substr(1)};
    // "~/" is the user's home, as a host path is: a pattern such as ~/docs/*.txt.
    if (dos.size() >= 2 && dos[0] == '~' && dos[1] == '/') {
        return PathStart{hostpath::HomeDirectory(), "/", dos.substr(2)};
    }

    std::string cwd = CurrentDirectory();
    std::string root = driveHolding(cwd);
    if (root.empty()) root = "/";
    if (!dos.empty() && dos.front() == '\\') return PathStart{root, root, dos.substr(1)};
    return PathStart{cwd, root, dos};
}

}  // namespace

DosPaths::DosPaths(DriveTable drives) : drives_(std::move(drives)) {}

void DosPaths::SetProgramDirectory(std::string dosDir, std::string hostDir) {
    programDos_ = std::move(dosDir);
    programHost_ = std::move(hostDir);
    if (programHost_.empty() || programDos_.empty()) {
        programDos_.clear();
        return;
    }
    if (!text::EndsInSeparator(programDos_)) programDos_ += '\\';
}

std::optional<std::string> DosPaths::Resolve(std::string_view dos, Last last, int& err,
                                             bool* gone) const {
    if (gone) *gone = false;
    // The host would end the path at a NUL and so reach another file.
    if (dos.find('\0') != std::string_view::npos) {
        err = EINVAL;
        return std::nullopt;
    }
    std::optional<PathStart> start = StartOf(drives_, {programDos_, programHost_}, dos);
    if (!start) {
        err = ENOMEDIUM;  // a drive without a directory: a drive that is not ready
        return std::nullopt;
    }
    std::string host = start->base;
    std::vector<std::string_view> parts = Components(start->rest);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        if (part == ".") continue;
        if (part == "..") {
            if (host != start->root) host = hostpath::Parent(host);
            continue;
        }
        bool listed = false;
        std::optional<std::string> entry = FindEntry(host, part, err, &listed);
        if (!entry) {
            if (last == Last::MustExist || i + 1 != parts.size()) {
                // A drive whose folders have all gone up to its root looks like a drive
                // that is not mounted: only a folder whose own parent still stands, and
                // was read whole, is known to be gone.
                const bool chainToRoot = host == start->root && i + 1 < parts.size();
                if (gone) *gone = listed && !chainToRoot;
                return std::nullopt;
            }
            // A new file in an existing directory: the name as written.
            entry = text::ToUtf8(part);
        }
        host = Child(host, *entry);
    }
    return host;
}

std::optional<std::string> DosPaths::ResolveExisting(std::string_view dos) const {
    int err = 0;
    return Resolve(dos, Last::MustExist, err);
}

std::optional<std::string> DosPaths::ResolveForWrite(std::string_view dos) const {
    int err = 0;
    return Resolve(dos, Last::MayBeNew, err);
}

std::string_view DosPaths::DirectoryPartOf(std::string_view pattern) {
    std::size_t sep = LastSeparator(pattern);
    if (sep != std::string_view::npos) return pattern.substr(0, sep + 1);
    if (pattern.size() >= 2 && pattern[1] == ':' &&
        ((pattern[0] >= 'A' && pattern[0] <= 'Z') || (pattern[0] >= 'a' && pattern[0] <= 'z'))) {
        return pattern.substr(0, 2);
    }
    return {};
}

}  // namespace tolmi
