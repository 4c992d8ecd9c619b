#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/ErrorText.h"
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

void SetError(std::string* error, int err) {
    if (error) *error = ErrorText(err);
}

bool IsAscii(const char* s) {
    for (; *s; ++s) {
        if (static_cast<unsigned char>(*s) >= 0x80) return false;
    }
    return true;
}

// ASCII without any character that no DOS name can hold: the host name is its own DOS name.
bool IsPlainAscii(const char* s) {
    for (; *s; ++s) {
        auto c = static_cast<unsigned char>(*s);
        if (c < 0x20 || c >= 0x7F || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|') {
            return false;
        }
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
// exists, else its upper-case spelling, else its lower-case one, else the smallest host
// name whose DOS name equals it but for case; no choice depends on the directory's
// order. The two spellings come first because a drive's root may hold a million names,
// and one look-up each spares reading them all; the upper-case one is also the smallest
// host name of all the case variants. A host name with no exact DOS form is never picked
// by case: its substitute could stand for several names. `err` says why nothing was found.
std::optional<std::string> FindEntry(const std::string& dir, std::string_view component, int& err) {
    std::string asWritten = text::ToUtf8(component);
    struct stat st;
    if (lstat(ChildPath(dir, asWritten).c_str(), &st) == 0) return asWritten;

    for (const std::string& spelling : {text::Upper(component), text::Lower(component)}) {
        if (spelling == component) continue;
        std::string host = text::ToUtf8(spelling);
        // Bytes without a Unicode form would make it name a substitute, which the listing
        // below never takes for a match either.
        bool exact = true;
        if (text::DosNameOfHostName(host, &exact) != spelling || !exact) continue;
        if (lstat(ChildPath(dir, host).c_str(), &st) == 0) return host;
    }

    DirHandle d = OpenDir(dir);
    if (!d) {
        err = errno;
        return std::nullopt;
    }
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
            std::string cp932 = text::DosNameOfHostName(name, &exact);
            same = exact && text::Lower(cp932) == wanted;
        }
        if (same && (!best || std::string_view(name) < *best)) best = std::string(name);
    }
    if (!best) err = ENOENT;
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

// `err` says why the path could not be resolved.
std::optional<std::string> Resolve(const DriveTable& drives, const Anchor& anchor,
                                   std::string_view dos, Last last, int& err) {
    // The host would end the path at a NUL and so reach another file.
    if (dos.find('\0') != std::string_view::npos) {
        err = EINVAL;
        return std::nullopt;
    }
    std::optional<PathStart> start = StartOf(drives, anchor, dos);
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
            if (host != start->root) host = ParentOf(host);
            continue;
        }
        std::optional<std::string> entry = FindEntry(host, part, err);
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

FileStamp StampOf(const struct stat& st) {
    return {static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec), static_cast<std::int64_t>(st.st_size)};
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

// The note an append keeps beside its file while it writes: a hidden name, so that a
// search never lists it.
std::string AppendNoteOf(const std::string& hostPath) {
    std::size_t slash = hostPath.rfind('/');
    std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    return ChildPath(ParentOf(hostPath), "." + base + ".append");
}

void SyncDirectoryOf(const std::string& hostPath) {
    Fd dir(open(ParentOf(hostPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) fsync(dir.get());
}

// Notes the length of the file before an entry, on the disk before the entry is written.
bool WriteAppendNote(const std::string& note, off_t length) {
    Fd fd(open(note.c_str(),
               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
               0644));
    struct stat st;
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const std::string text = std::to_string(static_cast<long long>(length)) + "\n";
    bool ok = WriteAll(fd.get(), text.data(), text.size()) && fsync(fd.get()) == 0;
    ok = fd.Close() && ok;
    if (!ok) {
        unlink(note.c_str());
        return false;
    }
    SyncDirectoryOf(note);
    return true;
}

// With the file `fd` locked: a note left by an append that did not finish (its writer was
// killed, or the power went) means that the file may end in part of that entry, or all of
// it with the note not yet removed. Either way the file is cut back to the noted length, so
// the entry is absent rather than half there. A note that is itself incomplete was being
// written when the writer stopped, before the entry was begun: there is nothing to take
// back. false when the file cannot be cut back.
bool TakeBackInterruptedAppend(int fd, const std::string& note) {
    Fd noteFd(open(note.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (noteFd.get() < 0) return true;
    char text[32];
    ssize_t n = read(noteFd.get(), text, sizeof text);
    noteFd.Close();
    long long length = -1;
    if (n > 1 && n < static_cast<ssize_t>(sizeof text) && text[n - 1] == '\n') {
        auto [end, ec] = std::from_chars(text, text + n - 1, length);
        if (ec != std::errc() || end != text + n - 1) length = -1;
    }
    struct stat st;
    if (length >= 0 && fstat(fd, &st) == 0 && length < st.st_size) {
        if (ftruncate(fd, static_cast<off_t>(length)) != 0) return false;
        fsync(fd);  // the cut is made; this only hastens it to the disk
    }
    unlink(note.c_str());
    SyncDirectoryOf(note);
    return true;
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
    if (!text::EndsInSeparator(programDos_)) programDos_ += '\\';
}

std::optional<std::string> FileSystem::ResolveExisting(std::string_view dosPath) const {
    int err = 0;
    return Resolve(drives_, {programDos_, programHost_}, dosPath, Last::MustExist, err);
}

std::optional<std::string> FileSystem::ResolveForWrite(std::string_view dosPath) const {
    int err = 0;
    return Resolve(drives_, {programDos_, programHost_}, dosPath, Last::MayBeNew, err);
}

std::string FileSystem::ReasonText(int err) {
    return ErrorText(err);
}

std::string_view FileSystem::DirectoryPartOf(std::string_view pattern) {
    std::size_t sep = LastSeparator(pattern);
    if (sep != std::string_view::npos) return pattern.substr(0, sep + 1);
    if (pattern.size() >= 2 && pattern[1] == ':' &&
        ((pattern[0] >= 'A' && pattern[0] <= 'Z') || (pattern[0] >= 'a' && pattern[0] <= 'z'))) {
        return pattern.substr(0, 2);
    }
    return {};
}

SearchResult FileSystem::FindFiles(std::string_view pattern) const {
    SearchResult result;
    const std::string_view dirPart = DirectoryPartOf(pattern);
    const std::string_view namePart = pattern.substr(dirPart.size());
    // A drive whose directory is not there is a drive that is not ready, whatever the
    // step that noticed it.
    auto failed = [&](int err) {
        if (dirPart.size() >= 2 && dirPart[1] == ':') {
            const Drive* drive = drives_.Find(dirPart[0]);
            struct stat st;
            if (!drive || drive->hostDir.empty() || stat(drive->hostDir.c_str(), &st) != 0 ||
                !S_ISDIR(st.st_mode)) {
                err = ENOMEDIUM;
            }
        }
        result.failure = ErrorText(err);
        return std::move(result);
    };
    std::optional<Wildcard> wildcard = Wildcard::Compile(namePart);
    if (!wildcard) return failed(EINVAL);
    int err = ENOENT;
    std::optional<std::string> dir = Resolve(drives_, {programDos_, programHost_}, dirPart, Last::MustExist, err);
    if (!dir) return failed(err);
    DirHandle d = OpenDir(*dir);
    if (!d) return failed(errno);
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
            // Whatever the rest of the directory holds is unknown: not a file that is gone.
            if (errno != 0) {
                result.failure = ErrorText(errno);
                return result;
            }
            break;
        }
        const char* hostName = e->d_name;
        if (hostName[0] == '.') continue;  // hidden, and "." and ".."
        unsigned char type = e->d_type;
        if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN) continue;

        // The name test comes before any system call on the entry.
        std::string_view name;
        std::size_t hostLength = std::strlen(hostName);
        bool exact = true;
        if (IsPlainAscii(hostName)) {
            name = std::string_view(hostName, hostLength);
        } else {
            converted = text::DosNameOfHostName(std::string_view(hostName, hostLength), &exact);
            name = converted;
        }
        if (!everything && !wildcard->Matches(name)) continue;

        // Links are followed: a link to a regular file is an ordinary file with its
        // target's time; a dangling link or a loop is no file at all.
        struct stat st;
        if (fstatat(dfd, hostName, &st, 0) != 0) {
            int statErr = errno;
            // An entry removed since the directory was read is simply no longer there.
            if (statErr == ENOENT || statErr == ELOOP) continue;
            result.skipped.push_back(std::string(name) + ": " + ErrorText(statErr));
            result.unreadable.emplace_back(name);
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
        f.exactName = exact;
        f.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }
    result.complete = true;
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

std::optional<FileStamp> FileSystem::Stamp(std::string_view dosPath) const {
    std::optional<std::string> host = ResolveExisting(dosPath);
    struct stat st;
    if (!host || stat(host->c_str(), &st) != 0) return std::nullopt;
    return StampOf(st);
}

bool FileSystem::CopyFile(std::string_view fromDos, std::string_view toDos, std::string* error,
                          FileStamp* copied) const {
    int err = ENOENT;
    std::optional<std::string> from = Resolve(drives_, {programDos_, programHost_}, fromDos, Last::MustExist, err);
    if (!from) {
        SetError(error, err);
        return false;
    }
    err = ENOENT;
    std::optional<std::string> to = Resolve(drives_, {programDos_, programHost_}, toDos, Last::MayBeNew, err);
    if (!to) {
        SetError(error, err);
        return false;
    }

    // Non-blocking, so that a FIFO in the file's place is refused rather than waited on.
    Fd source(open(from->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    if (source.get() < 0 || fstat(source.get(), &st) != 0) {
        SetError(error, errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        SetError(error, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return false;
    }

    // A target that is a link is written where the link points, not replaced by a file.
    struct stat targetStat;
    if (lstat(to->c_str(), &targetStat) == 0) {
        if (S_ISLNK(targetStat.st_mode)) {
            std::unique_ptr<char, decltype(&std::free)> real(realpath(to->c_str(), nullptr),
                                                             &std::free);
            if (real) *to = real.get();
        }
        if (stat(to->c_str(), &targetStat) == 0 && !S_ISREG(targetStat.st_mode)) {
            SetError(error, S_ISDIR(targetStat.st_mode) ? EISDIR : EINVAL);
            return false;
        }
    }

    // The temporary name begins with a dot, so that a search never lists it.
    std::string baseName = to->substr(to->rfind('/') + 1);
    std::string temp = ChildPath(ParentOf(*to), "." + baseName + ".XXXXXX");
    Fd target(mkostemp(temp.data(), O_CLOEXEC));
    if (target.get() < 0) {
        SetError(error, errno);
        return false;
    }

    bool ok = true;
    err = 0;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(source.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            ok = false;
        }
        if (n <= 0) break;
        if (!WriteAll(target.get(), buffer, static_cast<std::size_t>(n))) {
            err = errno;
            ok = false;
            break;
        }
    }
    if (ok) {
        fchmod(target.get(), st.st_mode & 07777);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        // The copy is the user's backup: it must be on the disk before it replaces the
        // previous one.
        ok = futimens(target.get(), times) == 0 && fsync(target.get()) == 0;
        if (!ok) err = errno;
    }
    if (!target.Close() && ok) {
        err = errno;
        ok = false;
    }
    if (ok && rename(temp.c_str(), to->c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        SetError(error, err);
        return false;
    }
    if (copied) *copied = StampOf(st);
    return true;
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
        if (error) *error = NotOrdinaryFileText();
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
    return text::Lower(text::DosNameOfHostName(std::string_view(*wa).substr(sa + 1))) ==
           text::Lower(text::DosNameOfHostName(std::string_view(*wb).substr(sb + 1)));
}

std::optional<LineReader> FileSystem::OpenLines(std::string_view dosPath,
                                                std::string* error) const {
    int err = ENOENT;
    std::optional<std::string> host = Resolve(drives_, {programDos_, programHost_}, dosPath, Last::MustExist, err);
    if (!host) {
        SetError(error, err);
        return std::nullopt;
    }
    return LineReader::Open(*host, error);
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
        if (error) *error = NotOrdinaryFileText();
        return false;
    }
    // Another copy appending at the same moment waits for this whole entry.
    while (flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            SetError(error, errno);
            return false;
        }
    }
    const std::string note = AppendNoteOf(*host);
    if (!TakeBackInterruptedAppend(fd.get(), note)) {
        SetError(error, errno);
        return false;
    }
    // The size under the lock is where this entry begins; a write that fails half-way is
    // taken back to it, so the file never ends in half an entry.
    if (fstat(fd.get(), &st) != 0) {
        SetError(error, errno);
        return false;
    }
    // Without a note (a directory that takes no new name) the entry is still appended,
    // only without the protection against a kill.
    const bool noted = WriteAppendNote(note, st.st_size);
    int err = 0;
    if (!WriteAll(fd.get(), entry.data(), entry.size())) {
        err = errno;
    } else if (fsync(fd.get()) != 0 && errno != EINVAL) {
        // The entry must be on the disk before the note that could take it back goes. (A
        // file system that cannot sync at all says EINVAL; its entry stays.)
        err = errno;
    }
    if (err != 0) {
        if (ftruncate(fd.get(), st.st_size) != 0) {
            // The note, when there is one, still takes it back at the next append.
            SetError(error, err);
            return false;
        }
    }
    if (noted) unlink(note.c_str());
    if (err != 0) {
        SetError(error, err);
        return false;
    }
    if (!fd.Close()) {
        SetError(error, errno);
        return false;
    }
    return true;
}

void FileSystem::FinishInterruptedAppend(std::string_view dosPath) const {
    std::optional<std::string> host = ResolveExisting(dosPath);
    if (!host) return;
    const std::string note = AppendNoteOf(*host);
    struct stat st;
    if (lstat(note.c_str(), &st) != 0) return;  // the usual case: nothing was interrupted
    Fd fd(open(host->c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    while (flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return;
    }
    TakeBackInterruptedAppend(fd.get(), note);
}

}  // namespace tolmi
