#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DriveTable.h"

namespace tolmi {

// One ordinary file found by a directory search.
struct FoundFile {
    std::string name;        // the name as CP932 (a visible substitute when the host name has none)
    std::string hostPath;    // the exact host file it came from (UTF-8), for every later operation
    std::int64_t mtime = 0;  // seconds since the epoch
};

struct SearchResult {
    bool started = false;                 // false: bad drive, drive not ready, malformed pattern
    std::vector<FoundFile> files;         // in no particular order
    std::vector<std::string> skipped;     // CP932 descriptions of entries that could not be read
    std::vector<std::string> unreadable;  // host paths of the matching entries among them
};

// The DOS namespace over the host, through the drive table. Every DOS path is CP932;
// host paths are UTF-8.
//
// Path resolution: a drive path resolves component by component under the drive's host
// directory, each component matched case-insensitively (an exact match first); "\" and
// "/" both separate; a path without a drive is relative to the current directory; an
// absolute host path ("/...") is taken as it is, and so is one in the home directory
// ("~/..."). "." and ".." never climb above a drive's host directory.
//
// Ordinary files: regular files and links to regular files; never directories, devices,
// sockets, FIFOs or dangling links; a name beginning with "." is hidden and never found.
class FileSystem {
  public:
    explicit FileSystem(DriveTable drives);

    const DriveTable& Drives() const { return drives_; }

    // The program's own directory: a DOS path that begins with `dosDir` (its shown form,
    // ending in its separator) lies in exactly the host directory `hostDir`. The shown form
    // of a host name without a CP932 form holds a substitute that would name no directory,
    // or another one.
    void SetProgramDirectory(std::string dosDir, std::string hostDir);
    int GetDriveType(int driveNumber) const { return drives_.GetDriveType(driveNumber); }
    std::string GetWindowsDirectory(std::size_t room) const {
        return drives_.GetWindowsDirectory(room);
    }

    // Host path of an existing entry, nullopt when it does not exist or is unreachable.
    std::optional<std::string> ResolveExisting(std::string_view dosPath) const;
    // Host path for writing: the existing entry, else the existing directory joined with
    // the last component as written. nullopt when the directory cannot be found.
    std::optional<std::string> ResolveForWrite(std::string_view dosPath) const;

    // Directory search with the Windows wildcard rules, ordinary files only.
    SearchResult FindFiles(std::string_view pattern) const;

    bool OrdinaryFileExists(std::string_view dosPath) const;

    // Last-modification time, seconds since the epoch; nullopt when it cannot be read.
    std::optional<std::int64_t> FileTime(std::string_view dosPath) const;
    static std::optional<std::int64_t> HostFileTime(const std::string& hostPath);

    // Copies an ordinary file; the target is written to a temporary file and renamed into
    // place, so it is never left half-written. Keeps the source's modification time.
    bool CopyFile(std::string_view fromDos, std::string_view toDos) const;

    // Deletes the ordinary file; `error` (CP932) says why when it fails.
    bool DeleteFile(std::string_view dosPath, std::string* error = nullptr) const;
    static bool DeleteHostFile(const std::string& hostPath, std::string* error = nullptr);

    // Whether two DOS paths name the same host file (same device and inode), or would
    // once the first exists.
    bool SameFile(std::string_view dosA, std::string_view dosB) const;

    // Lines of a text file: a line ends at CR LF, CR or a lone LF, which are not part of it.
    // nullopt when the file cannot be opened.
    std::optional<std::vector<std::string>> ReadLines(std::string_view dosPath) const;

    // Appends the lines, each followed by CR LF, creating the file when missing, as one
    // write under an exclusive lock so that copies appending at once never interleave.
    // `error` (CP932) says why when it fails.
    bool AppendLines(std::string_view dosPath, const std::vector<std::string>& lines,
                     std::string* error = nullptr) const;

  private:
    DriveTable drives_;
    std::string programDos_;
    std::string programHost_;
};

}  // namespace tolmi
