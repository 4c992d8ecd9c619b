#include "platform/LineAppender.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "platform/ErrorText.h"
#include "platform/HostHandles.h"
#include "platform/HostPath.h"

namespace tolmi {

namespace {

void SetError(std::string* error, int err) {
    if (error) *error = ErrorText(err);
}

// The note an append keeps beside its file while it writes: a hidden name, so that a
// search never lists it.
std::string AppendNoteOf(const std::string& hostPath) {
    std::size_t slash = hostPath.rfind('/');
    std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    return hostpath::Child(hostpath::Parent(hostPath), "." + base + ".append");
}

void SyncDirectoryOf(const std::string& hostPath) {
    Fd dir(open(hostpath::Parent(hostPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

bool LineAppender::Append(const std::string& hostPath, std::string_view entry, std::string* error) {
    Fd fd(open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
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
    const std::string note = AppendNoteOf(hostPath);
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

void LineAppender::FinishInterrupted(const std::string& hostPath) {
    const std::string note = AppendNoteOf(hostPath);
    struct stat st;
    if (lstat(note.c_str(), &st) != 0) return;  // the usual case: nothing was interrupted
    Fd fd(open(hostPath.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    while (flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) return;
    }
    TakeBackInterruptedAppend(fd.get(), note);
}

}  // namespace tolmi
