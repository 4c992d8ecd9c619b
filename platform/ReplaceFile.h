#pragma once

#include <functional>
#include <string>

namespace tolmi {

// Runs `step`, a call that may wait long for the disk and gives 0 or an errno, on a thread
// of its own while `tick` is called here every few hundredths of a second (so that the
// caller's window stays painted however slow the disk); without `tick`, right here. errno is
// set from the result; true when it is 0.
bool WaitForDisk(const std::function<int()>& step, const std::function<void()>& tick);

// Puts the renames made in the directory `dir` (a host path) on the disk.
void SyncDirectory(const std::string& dir, const std::function<void()>& tick = {});

// The one way a file of the program replaces another (a backup, the settings, the run
// store's files, the seeded settings): the new content is written to a hidden temporary
// beside `target` (its name is "." + the target's name + "." + six generated characters, so
// a directory search never lists it), put on the disk, renamed over the target, and the
// directory put on the disk after it. A kill or a full disk leaves the previous file or
// none, never half of one; the temporary is removed on every way out but a commit.
class ReplaceFile {
  public:
    // `target` is a host path; its directory must exist.
    explicit ReplaceFile(const std::string& target);
    // The same inside the open directory `dir`, under a temporary name chosen (and recorded)
    // by the caller: it is created only when nothing has that name, and neither it nor
    // `name` is ever followed when it is a link. `dir` stays open for the object's life.
    ReplaceFile(int dir, const std::string& name, const std::string& temporaryName);
    ~ReplaceFile();
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    bool opened() const { return fd_ >= 0; }
    // Why the temporary could not be made.
    int error() const { return error_; }
    // Where the new content is written, mode and times included.
    int fd() const { return fd_; }

    // Flushes and closes the temporary, renames it over the target and puts the directory
    // on the disk, `tick` as for WaitForDisk meanwhile. errno is left for the caller when it
    // fails; the target is then as it was.
    bool Commit(const std::function<void()>& tick = {});
    // Closes the temporary and renames it over the target without waiting for the disk: the
    // caller puts the file and its directory on the disk later (a kill loses nothing, as the
    // page cache holds every byte; a crash of the machine before then may leave either file,
    // or one cut short, which whoever reads it must be able to tell by its checksum).
    bool CommitLater();
    // The same, except that a file which stands at the target by then stays as it is (a
    // link to the new name stands in for the rename, where the file system has links).
    bool CommitUnlessPresent();

  private:
    bool Flush(const std::function<void()>& tick);

    int dir_ = -1;  // the directory of the names below; -1: they are whole paths
    std::string target_;
    std::string temp_;  // empty once renamed, or never made
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace tolmi
