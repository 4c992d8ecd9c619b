#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DirectorySearch.h"
#include "platform/DosPaths.h"
#include "platform/DriveTable.h"
#include "platform/FileOperations.h"
#include "platform/FoundFile.h"
#include "platform/LineReader.h"

namespace tolmi {

// The DOS namespace over the host, through the drive table. Every DOS path is CP932;
// host paths are UTF-8. The face of the file layer: path resolution (DosPaths), the
// directory search (DirectorySearch), operations on single files (FileOperations) and
// appends of whole entries (LineAppender) each live in their own class.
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

    const DriveTable& Drives() const { return paths_.Drives(); }
    // Path resolution through the drive table, with the reason when a path cannot be found.
    const DosPaths& Paths() const { return paths_; }

    // The program's own directory: a DOS path that begins with `dosDir` (its shown form,
    // ending in its separator) lies in exactly the host directory `hostDir`. The shown form
    // of a host name without a CP932 form holds a substitute that would name no directory,
    // or another one.
    void SetProgramDirectory(std::string dosDir, std::string hostDir);
    int GetDriveType(int driveNumber) const { return Drives().GetDriveType(driveNumber); }
    std::string GetWindowsDirectory(std::size_t room) const {
        return Drives().GetWindowsDirectory(room);
    }

    // Host path of an existing entry, nullopt when it does not exist or is unreachable.
    std::optional<std::string> ResolveExisting(std::string_view dosPath) const;
    // Host path for writing: the existing entry, else the existing directory joined with
    // the last component as written. nullopt when the directory cannot be found.
    std::optional<std::string> ResolveForWrite(std::string_view dosPath) const;
    // Which directory the host path leads to now (links followed, as a search opens it);
    // nullopt when it leads to no directory.
    static std::optional<FileId> HostDirectoryId(const std::string& hostPath);

    // The directory part of a search pattern, where the search splits it: up to and
    // including its last separator ("\" or "/", never the trail byte of a double-byte
    // character), else a leading drive ("a:"), else empty.
    static std::string_view DirectoryPartOf(std::string_view pattern);

    // Directory search with the Windows wildcard rules, ordinary files only; `progress`
    // hears now and then how many matching entries have been read.
    SearchResult FindFiles(std::string_view pattern, const SearchProgress& progress = {},
                           FoundNames names = FoundNames::AsSpelt) const;
    // How many threads a search may use, the calling one included; 0 (the default) lets
    // the machine decide, 1 keeps every search on the calling thread.
    void SetSearchThreads(unsigned threads) { searchThreads_ = threads; }
    // The number of threads a search uses.
    unsigned SearchThreads() const {
        return searchThreads_ > 0 ? searchThreads_ : DirectorySearch::DefaultThreads();
    }

    bool OrdinaryFileExists(std::string_view dosPath) const;

    // Last-modification time, seconds since the epoch; nullopt when it cannot be read.
    std::optional<std::int64_t> FileTime(std::string_view dosPath) const;
    static std::optional<std::int64_t> HostFileTime(const std::string& hostPath);
    // What stands at the host path itself: a file, a link (not followed), a directory, ...
    static HostEntry HostEntryAt(const std::string& hostPath) {
        return FileOperations::HostEntryAt(hostPath);
    }

    // Modification time to the nanosecond and size; nullopt when they cannot be read.
    std::optional<FileStamp> Stamp(std::string_view dosPath) const;

    // Copies an ordinary file; the target is written to a temporary file and renamed into
    // place only once complete, so it is never left half-written and a failed copy leaves
    // the previous one as it was. Keeps the source's modification time. `error` (CP932) says
    // why when it fails; `copied` receives the stamp of the source as it was copied.
    bool CopyFile(std::string_view fromDos, std::string_view toDos, std::string* error = nullptr,
                  FileStamp* copied = nullptr) const;

    // Deletes the ordinary file; `error` (CP932) says why when it fails.
    bool DeleteFile(std::string_view dosPath, std::string* error = nullptr) const;
    static bool DeleteHostFile(const std::string& hostPath, std::string* error = nullptr);

    // Whether two DOS paths name the same host file (same device and inode), or would
    // once the first exists.
    bool SameFile(std::string_view dosA, std::string_view dosB) const;

    // A text file to read line by line; nullopt when it is no ordinary file or cannot be
    // opened, with `error` (CP932) saying why.
    std::optional<LineReader> OpenLines(std::string_view dosPath,
                                        std::string* error = nullptr) const;

    // Appends the lines, each followed by CR LF, creating the file when missing, as one
    // write under an exclusive lock so that copies appending at once never interleave.
    // After a kill or a power loss at any moment the file holds the entry whole or not at
    // all: the length before the entry is noted beside the file for the time of the write,
    // and a note left behind makes the next append (or FinishInterruptedAppend) cut the
    // file back to it. `error` (CP932) says why when it fails.
    bool AppendLines(std::string_view dosPath, const std::vector<std::string>& lines,
                     std::string* error = nullptr) const;
    // The same for a text whose lines already end in CR LF.
    bool AppendText(std::string_view dosPath, std::string_view text,
                    std::string* error = nullptr) const;

    // Takes back the half entry an append that was killed may have left; nothing to do
    // otherwise.
    void FinishInterruptedAppend(std::string_view dosPath) const;

    // The text (CP932) that says why a host call failed with `err`.
    static std::string ReasonText(int err);

  private:
    DosPaths paths_;
    unsigned searchThreads_ = 0;
};

}  // namespace tolmi
