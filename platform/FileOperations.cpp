/*
 * Answers questions about single files and copies or deletes them, turning a DOS path into a host
 * path through paths_ before asking the host. The queries by path use stat and so see through
 * links, while HostEntryAt and the first look in DeleteHostFile use lstat to see the entry itself.
 * CopyFile reads an open source into a ReplaceFile and commits it only after the last byte is
 * written and the times are set. Copying and deleting return false on failure and put the reason
 * in the caller's string, if one was given.
 */
#include "platform/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/ErrorText.h"
#include "platform/HostHandles.h"
#include "platform/HostPath.h"
#include "platform/ReplaceFile.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

void SetError(std::string* error, int err) {
    if (error) *error = ErrorText(err);
}

bool IsOrdinaryHostFile(const std::string& hostPath) {
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FileStamp StampOf(const struct stat& st) {
    return {static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec), static_cast<std::int64_t>(st.st_size)};
}

}  // namespace

// Only a reference is kept, so the DosPaths must outlive this object.
FileOperations::FileOperations(const DosPaths& paths) : paths_(paths) {}

bool FileOperations::OrdinaryFileExists(std::string_view dosPath) const {
    std::optional<std::string> host = paths_.ResolveExisting(dosPath);
    if (!host) return false;
    // The host's spelling is judged, after resolution: in "/home/u/.rc" the last slash is at 7,
    // the character at 8 is a dot, and the file counts as absent.
    std::size_t slash = host->rfind('/');
    if (slash != std::string::npos && (*host)[slash + 1] == '.') return false;  // hidden
    return IsOrdinaryHostFile(*host);
}

std::optional<std::int64_t> FileOperations::FileTime(std::string_view dosPath) const {
    std::optional<std::string> host = paths_.ResolveExisting(dosPath);
    if (!host) return std::nullopt;
    return HostFileTime(*host);
}

std::optional<std::int64_t> FileOperations::HostFileTime(const std::string& hostPath) {
    struct stat st;
    if (stat(hostPath.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec);
}

HostEntry FileOperations::HostEntryAt(const std::string& hostPath) {
    HostEntry entry;
    struct stat st;
    if (lstat(hostPath.c_str(), &st) != 0) {
        // ENOENT and ENOTDIR mean nothing stands there, and the kind stays None. Any other
        // failure, such as EACCES, says nothing about the entry, so it becomes Unreadable and
        // Exists() is true for it.
        if (errno != ENOENT && errno != ENOTDIR) {
            entry.kind = HostEntry::Kind::Unreadable;
            entry.error = errno;
        }
        return entry;
    }
    if (S_ISREG(st.st_mode)) {
        entry.kind = HostEntry::Kind::File;
    } else if (S_ISLNK(st.st_mode)) {
        entry.kind = HostEntry::Kind::Link;
    } else if (S_ISDIR(st.st_mode)) {
        entry.kind = HostEntry::Kind::Directory;
    } else {
        entry.kind = HostEntry::Kind::Other;
    }
    entry.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    entry.stamp = StampOf(st);
    return entry;
}

std::optional<FileStamp> FileOperations::Stamp(std::string_view dosPath) const {
    std::optional<std::string> host = paths_.ResolveExisting(dosPath);
    struct stat st;
    if (!host || stat(host->c_str(), &st) != 0) return std::nullopt;
    return StampOf(st);
}

bool FileOperations::CopyFile(std::string_view fromDos, std::string_view toDos, std::string* error,
                              FileStamp* copied) const {
    int err = ENOENT;
    std::optional<std::string> from = paths_.Resolve(fromDos, DosPaths::Last::MustExist, err);
    if (!from) {
        SetError(error, err);
        return false;
    }
    err = ENOENT;
    std::optional<std::string> to = paths_.Resolve(toDos, DosPaths::Last::MayBeNew, err);
    if (!to) {
        SetError(error, err);
        return false;
    }

    // Non-blocking, so that a FIFO in the file's place is refused rather than waited on.
    Fd source(open(from->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st;
    // fstat asks about the opened file, so the type check, the mode, the times and the stamp all
    // belong to the file being read, even if its name passes to another file meanwhile. When open
    // itself failed, fstat is not called and errno is still open's.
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
        // This stat follows links, so a directory or device is refused here, before ReplaceFile is
        // given the path. A target that does not exist yet skips the whole block.
        if (stat(to->c_str(), &targetStat) == 0 && !S_ISREG(targetStat.st_mode)) {
            SetError(error, S_ISDIR(targetStat.st_mode) ? EISDIR : EINVAL);
            return false;
        }
    }

    ReplaceFile target(*to);
    if (!target.opened()) {
        SetError(error, target.error());
        return false;
    }

    bool ok = true;
    err = 0;
    char buffer[65536];
    for (;;) {
        // A positive count is a chunk to write, 0 is the end and a negative one an error, except
        // EINTR, which reads again. A file of 100000 bytes typically comes as 65536, then 34464,
        // then 0.
        ssize_t n = read(source.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            ok = false;
        }
        if (n <= 0) break;
        if (!WriteAll(target.fd(), buffer, static_cast<std::size_t>(n))) {
            err = errno;
            ok = false;
            break;
        }
    }
    if (ok) {
        // The mask keeps the permission, set-ID and sticky bits and drops the file type that
        // st_mode also carries.
        fchmod(target.fd(), st.st_mode & 07777);
        // The times are set after the last write, because a write would move the modification time
        // on. If setting them fails, Commit is not reached.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        // The copy is the user's backup: it must be on the disk before it replaces the
        // previous one.
        ok = futimens(target.fd(), times) == 0 && target.Commit();
        if (!ok) err = errno;
    }
    if (!ok) {
        SetError(error, err);
        return false;
    }
    // This stamp was taken before the first read, so a caller can compare it with a later one to
    // notice a source that changed since.
    if (copied) *copied = StampOf(st);
    return true;
}

bool FileOperations::DeleteFile(std::string_view dosPath, std::string* error) const {
    std::optional<std::string> host = paths_.ResolveExisting(dosPath);
    if (!host) {
        SetError(error, ENOENT);
        return false;
    }
    // The search by case ends with ResolveExisting; from here on the exact host spelling is used.
    return DeleteHostFile(*host, error);
}

bool FileOperations::DeleteHostFile(const std::string& hostPath, std::string* error) {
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
    // A link passes only when a regular file stands behind it, and unlink then removes the link,
    // not the file it points to.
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

bool FileOperations::SameFile(std::string_view dosA, std::string_view dosB) const {
    std::optional<std::string> a = paths_.ResolveExisting(dosA);
    std::optional<std::string> b = paths_.ResolveExisting(dosB);
    if (a && b) {
        // When both can be looked at, device and inode alone decide, so hard links and links to
        // one file count as the same whatever their names.
        struct stat sa;
        struct stat sb;
        if (stat(a->c_str(), &sa) == 0 && stat(b->c_str(), &sb) == 0)
            return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    // Not both there: the same directory and the same name but for case, since the second
    // would find the first by case once it exists.
    std::optional<std::string> wa = paths_.ResolveForWrite(dosA);
    std::optional<std::string> wb = paths_.ResolveForWrite(dosB);
    if (!wa || !wb) return false;
    if (*wa == *wb) return true;
    // The directories must match byte for byte and only the last name ignores case. For
    // "/d/Log.txt" and "/d/LOG.TXT" both slashes are at 2 and both directories are "/d", so the
    // lowered names decide.
    std::size_t sa = wa->rfind('/');
    std::size_t sb = wb->rfind('/');
    if (sa == std::string::npos || sb == std::string::npos || wa->compare(0, sa, *wb, 0, sb) != 0 ||
        sa != sb)
        return false;
    return text::Lower(text::DosNameOfHostName(std::string_view(*wa).substr(sa + 1))) ==
           text::Lower(text::DosNameOfHostName(std::string_view(*wb).substr(sb + 1)));
}

}  // namespace tolmi
