#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/Text.h"
#include "platform/Wildcard.h"

namespace tolmi {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle OpenDir(const std::string& path) {
    return DirHandle(opendir(path.c_str()));
}

// Closes a descriptor on every way out.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether the close succeeded (a write error may show only here).
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || close(fd) == 0;
    }

  private:
    int fd_;
};

std::string ErrorText(int err) {
    char buffer[256];
    // The GNU form returns the text, which need not be in the buffer.
    const char* message = strerror_r(err, buffer, sizeof buffer);
    return text::FromUtf8(message ? message : "unknown error");
}

void SetError(std::string* error, int err) {
    if (error) *error = ErrorText(err);
}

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

std::string ChildPath(const std::string& dir, std::string_view name) {
    std::string path;
    path.reserve(dir.size() + 1 + name.size());
    path += dir;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string ParentOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool Holds(const std::string& dir, const std::string& path) {
    if (dir == "/") return !path.empty() && path.front() == '/';
    if (path.size() < dir.size() || path.compare(0, dir.size(), dir) != 0) return false;
    return path.size() == dir.size() || path[dir.size()] == '/';
}

std::string CurrentDirectory() {
    std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string("/");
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
// exists, else the entry whose CP932 form equals it but for case (the smallest such host
// name, so the choice never depends on the directory's order). A host name with no exact
// CP932 form is never picked by case: its substitute could stand for several names.
std::optional<std::string> FindEntry(const std::string& dir, std::string_view component) {
    std::string asWritten = text::ToUtf8(component);
    struct stat st;
    if (lstat(ChildPath(dir, asWritten).c_str(), &st) == 0) return asWritten;

    DirHandle d = OpenDir(dir);
    if (!d) return std::nullopt;
    std::string wanted = text::Lower(component);
    std::optional<std::string> best;
    while (dirent* e = readdir(d.get())) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        bool same;
        if (IsAscii(name)) {
            same = AsciiEqualIgnoringCase(name, wanted);
        } else {
            bool exact = true;
            std::string cp932 = text::FromUtf8(name, &exact);
            same = exact && text::Lower(cp932) == wanted;
        }
        if (same && (!best || std::string_view(name) < *best)) best = std::string(name);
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
        return PathStart{QDir::homePath().toStdString(), "/", dos.substr(2)};
    }

    std::string cwd = CurrentDirectory();
    std::string root = driveHolding(cwd);
    if (root.empty()) root = "/";
    if (!dos.empty() && dos.front() == '\\') return PathStart{root, root, dos.substr(1)};
    return PathStart{cwd, root, dos};
}

enum class Last { MustExist, MayBeNew };

std::optional<std::string> Resolve(const DriveTable& drives, const Anchor& anchor,
                                   std::string_view dos, Last last) {
    // The host would end the path at a NUL and so reach another file.
    if (dos.find('\0') != std::string_view::npos) return std::nullopt;
    std::optional<PathStart> start = StartOf(drives, anchor, dos);
    if (!start) return std::nullopt;
    std::string host = start->base;
    std::vector<std::string_view> parts = Components(start->rest);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string_view part = parts[i];
        if (part == ".") continue;
        if (part == "..") {
            if (host != start->root) host = ParentOf(host);
            continue;
        }
        std::optional<std::string> entry = FindEntry(host, part);
        if (!entry) {
            if (last == Last::MustExist || i + 1 != parts.size()) return std::nullopt;
            // A new file in an existing directory: the name as written.
            entry = text::ToUtf8(part);
        }
        host = ChildPath(host, *entry);
    }
    return host;
}

bool IsOrdinaryHostFile(const std::string& hostPath) {
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> ReadAll(int fd) {
    std::string content;
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size > 0)
        content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) return content;
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

FileSystem::FileSystem(DriveTable drives) : drives_(std::move(drives)) {}

void FileSystem::SetProgramDirectory(std::string dosDir, std::string hostDir) {
    programDos_ = std::move(dosDir);
    programHost_ = std::move(hostDir);
    if (programHost_.empty() || programDos_.empty()) {
        programDos_.clear();
        return;
    }
    // "/" is never a trail byte; a final 0x5C may be one.
    if (programDos_.back() != '/' && text::LastBackslash(programDos_) + 1 != programDos_.size())
        programDos_ += '\\';
}

std::optional<std::string> FileSystem::ResolveExisting(std::string_view dosPath) const {
    return Resolve(drives_, {programDos_, programHost_}, dosPath, Last::MustExist);
}

std::optional<std::string> FileSystem::ResolveForWrite(std::string_view dosPath) const {
    return Resolve(drives_, {programDos_, programHost_}, dosPath, Last::MayBeNew);
}

SearchResult FileSystem::FindFiles(std::string_view pattern) const {
    SearchResult result;
    std::size_t sep = LastSeparator(pattern);
    std::string_view dirPart;
    std::string_view namePart = pattern;
    if (sep != std::string_view::npos) {
        dirPart = pattern.substr(0, sep + 1);
        namePart = pattern.substr(sep + 1);
    } else if (pattern.size() >= 2 && pattern[1] == ':') {
        dirPart = pattern.substr(0, 2);
        namePart = pattern.substr(2);
    }
    std::optional<Wildcard> wildcard = Wildcard::Compile(namePart);
    if (!wildcard) return result;
    std::optional<std::string> dir = ResolveExisting(dirPart);
    if (!dir) return result;
    DirHandle d = OpenDir(*dir);
    if (!d) return result;
    result.started = true;

    const int dfd = dirfd(d.get());
    // A hint for the number of entries, so that a big directory is not copied while it grows.
    struct stat dirStat;
    if (fstat(dfd, &dirStat) == 0 && dirStat.st_size > 0) {
        result.files.reserve(
            std::min<std::size_t>(static_cast<std::size_t>(dirStat.st_size) / 32, 1u << 17));
    }
    const bool everything = wildcard->MatchesEverything();
    std::string converted;
    for (;;) {
        errno = 0;
        dirent* e = readdir(d.get());
        if (!e) {
            if (errno != 0)
                result.skipped.push_back("(" + text::FromUtf8(*dir) + "): " + ErrorText(errno));
            break;
        }
        const char* hostName = e->d_name;
        if (hostName[0] == '.') continue;  // hidden, and "." and ".."
        unsigned char type = e->d_type;
        if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN) continue;

        // The name test comes before any system call on the entry.
        std::string_view name;
        std::size_t hostLength = std::strlen(hostName);
        if (IsAscii(hostName)) {
            name = std::string_view(hostName, hostLength);
        } else {
            converted = text::FromUtf8(std::string_view(hostName, hostLength));
            name = converted;
        }
        if (!everything && !wildcard->Matches(name)) continue;

        // Links are followed: a link to a regular file is an ordinary file with its
        // target's time; a dangling link or a loop is no file at all.
        struct stat st;
        if (fstatat(dfd, hostName, &st, 0) != 0) {
            int err = errno;
            // An entry removed since the directory was read is simply no longer there.
            if (err == ENOENT || err == ELOOP) continue;
            result.skipped.push_back(std::string(name) + ": " + ErrorText(err));
            result.unreadable.push_back(ChildPath(*dir, hostName));
            continue;
        }
        if (!S_ISREG(st.st_mode)) continue;

        FoundFile& f = result.files.emplace_back();
        f.name.assign(name.data(), name.size());
        f.hostPath.reserve(dir->size() + 1 + hostLength);
        f.hostPath.append(*dir);
        if (dir->back() != '/') f.hostPath.push_back('/');
        f.hostPath.append(hostName, hostLength);
        f.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    }
    return result;
}

bool FileSystem::OrdinaryFileExists(std::string_view dosPath) const {
    std::optional<std::string> host = ResolveExisting(dosPath);
    if (!host) return false;
    std::size_t slash = host->rfind('/');
    if (slash != std::string::npos && (*host)[slash + 1] == '.') return false;  // hidden
    return IsOrdinaryHostFile(*host);
}

std::optional<std::int64_t> FileSystem::FileTime(std::string_view dosPath) const {
    std::optional<std::string> host = ResolveExisting(dosPath);
    if (!host) return std::nullopt;
    return HostFileTime(*host);
}

std::optional<std::int64_t> FileSystem::HostFileTime(const std::string& hostPath) {
    struct stat st;
    if (stat(hostPath.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec);
}

bool FileSystem::CopyFile(std::string_view fromDos, std::string_view toDos) const {
    std::optional<std::string> from = ResolveExisting(fromDos);
    std::optional<std::string> to = ResolveForWrite(toDos);
    if (!from || !to) return false;

    // Non-blocking, so that a FIFO in the file's place is refused rather than waited on.
    Fd source(open(from->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    if (source.get() < 0 || fstat(source.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

    // A target that is a link is written where the link points, not replaced by a file.
    struct stat targetStat;
    if (lstat(to->c_str(), &targetStat) == 0) {
        if (S_ISLNK(targetStat.st_mode)) {
            std::unique_ptr<char, decltype(&std::free)> real(realpath(to->c_str(), nullptr),
                                                             &std::free);
            if (real) *to = real.get();
        }
        if (stat(to->c_str(), &targetStat) == 0 && !S_ISREG(targetStat.st_mode)) return false;
    }

    // The temporary name begins with a dot, so that a search never lists it.
    std::string baseName = to->substr(to->rfind('/') + 1);
    std::string temp = ChildPath(ParentOf(*to), "." + baseName + ".XXXXXX");
    Fd target(mkostemp(temp.data(), O_CLOEXEC));
    if (target.get() < 0) return false;

    bool ok = true;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(source.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!WriteAll(target.get(), buffer, static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    if (ok) {
        fchmod(target.get(), st.st_mode & 07777);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ok = futimens(target.get(), times) == 0;
        // The copy is the user's backup: it must be on the disk before it replaces the
        // previous one.
        ok = ok && fsync(target.get()) == 0;
    }
    ok = target.Close() && ok;
    if (ok && rename(temp.c_str(), to->c_str()) == 0) return true;
    unlink(temp.c_str());
    return false;
}

bool FileSystem::DeleteFile(std::string_view dosPath, std::string* error) const {
    std::optional<std::string> host = ResolveExisting(dosPath);
    if (!host) {
        SetError(error, ENOENT);
        return false;
    }
    return DeleteHostFile(*host, error);
}

bool FileSystem::DeleteHostFile(const std::string& hostPath, std::string* error) {
    // Exactly this entry: no search by case, so a name that differs only in case is never
    // touched.
    struct stat st;
    if (lstat(hostPath.c_str(), &st) != 0) {
        SetError(error, errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        SetError(error, EISDIR);
        return false;
    }
    if (!S_ISREG(st.st_mode) && !IsOrdinaryHostFile(hostPath)) {
        if (error) *error = "not an ordinary file";
        return false;
    }
    if (unlink(hostPath.c_str()) != 0) {
        SetError(error, errno);
        return false;
    }
    return true;
}

bool FileSystem::SameFile(std::string_view dosA, std::string_view dosB) const {
    std::optional<std::string> a = ResolveExisting(dosA);
    std::optional<std::string> b = ResolveExisting(dosB);
    if (a && b) {
        struct stat sa;
        struct stat sb;
        if (stat(a->c_str(), &sa) == 0 && stat(b->c_str(), &sb) == 0)
            return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    // Not both there: the same directory and the same name but for case, since the second
    // would find the first by case once it exists.
    std::optional<std::string> wa = ResolveForWrite(dosA);
    std::optional<std::string> wb = ResolveForWrite(dosB);
    if (!wa || !wb) return false;
    if (*wa == *wb) return true;
    std::size_t sa = wa->rfind('/');
    std::size_t sb = wb->rfind('/');
    if (sa == std::string::npos || sb == std::string::npos || wa->compare(0, sa, *wb, 0, sb) != 0 ||
        sa != sb)
        return false;
    return text::Lower(text::FromUtf8(std::string_view(*wa).substr(sa + 1))) ==
           text::Lower(text::FromUtf8(std::string_view(*wb).substr(sb + 1)));
}

std::optional<std::vector<std::string>> FileSystem::ReadLines(std::string_view dosPath) const {
    std::optional<std::string> host = ResolveExisting(dosPath);
    if (!host) return std::nullopt;
    Fd fd(open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::optional<std::string> content = ReadAll(fd.get());
    if (!content) return std::nullopt;

    std::vector<std::string> lines;
    const std::string& s = *content;
    std::size_t begin = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.emplace_back(s, begin, i - begin);
        i += (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
        begin = i;
    }
    if (begin < s.size()) lines.emplace_back(s, begin, s.size() - begin);
    return lines;
}

bool FileSystem::AppendLines(std::string_view dosPath, const std::vector<std::string>& lines,
                             std::string* error) const {
    std::optional<std::string> host = ResolveForWrite(dosPath);
    if (!host) {
        SetError(error, ENOENT);
        return false;
    }
    std::string entry;
    std::size_t size = 0;
    for (const std::string& line : lines) size += line.size() + 2;
    entry.reserve(size);
    for (const std::string& line : lines) {
        entry += line;
        entry += "\r\n";
    }

    Fd fd(open(host->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
               0666));
    if (fd.get() < 0) {
        SetError(error, errno);
        return false;
    }
    struct stat st;
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = "not an ordinary file";
        return false;
    }
    // Another copy appending at the same moment waits for this whole entry.
    while (flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            SetError(error, errno);
            return false;
        }
    }
    // The size under the lock is where this entry begins; a write that fails half-way is
    // taken back to it, so the file never ends in half an entry.
    if (fstat(fd.get(), &st) != 0) {
        SetError(error, errno);
        return false;
    }
    if (!WriteAll(fd.get(), entry.data(), entry.size())) {
        int err = errno;
        if (ftruncate(fd.get(), st.st_size) != 0) {
            // Nothing more can be done; the error below still reports the failed write.
        }
        SetError(error, err);
        return false;
    }
    if (!fd.Close()) {
        SetError(error, errno);
        return false;
    }
    return true;
}

}  // namespace tolmi
