#pragma once

#include <string>

namespace tolmi {

// An advisory lock (flock) on a file of the program's own, held from a successful Take until
// Release or the end of the object, or of the process: a copy that dies gives it back by
// itself. The lock file is opened close-on-exec, so a program started meanwhile (an editor,
// Wine) never keeps it alive, and never through a link.
class FileLock {
  public:
    enum class Kind { Shared, Exclusive };
    enum class Result { Held, Busy, Failed };

    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on `path`, created private to the user when missing. With `wait`, waits
    // until whoever holds it lets go; without, Busy at once when another holds it. Failed
    // (with `Error()` the host's reason, CP932) when the file cannot be opened or locked.
    Result Take(const std::string& path, Kind kind, bool wait);
    bool Held() const { return fd_ >= 0; }
    void Release();
    const std::string& Error() const { return error_; }

  private:
    int fd_ = -1;
    std::string error_;
};

}  // namespace tolmi
