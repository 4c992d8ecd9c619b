#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DosPaths.h"
#include "platform/FoundFile.h"

namespace tolmi {

// What tells one state of a file from another: its full modification time and its size.
struct FileStamp {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    std::int64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

// What stands at a host path itself, a link there not followed.
struct HostEntry {
    enum class Kind { None, File, Link, Directory, Other, Unreadable };
    Kind kind = Kind::None;
    FileId id;        // of the entry itself
    FileStamp stamp;  // its modification time and size
    int error = 0;    // why it could not be looked at, for Unreadable
    bool Exists() const { return kind != Kind::None; }
};

// Operations on single files, named by DOS paths or by exact host paths: times and stamps,
// copies that never leave a target half-written, and deletions of exactly one entry.
class FileOperations {
  public:
    explicit FileOperations(const DosPaths& paths);

    bool OrdinaryFileExists(std::string_view dosPath) const;
    std::optional<std::int64_t> FileTime(std::string_view dosPath) const;
    static std::optional<std::int64_t> HostFileTime(const std::string& hostPath);
    static HostEntry HostEntryAt(const std::string& hostPath);
    std::optional<FileStamp> Stamp(std::string_view dosPath) const;
    bool CopyFile(std::string_view fromDos, std::string_view toDos, std::string* error,
                  FileStamp* copied) const;
    bool DeleteFile(std::string_view dosPath, std::string* error) const;
    static bool DeleteHostFile(const std::string& hostPath, std::string* error);
    bool SameFile(std::string_view dosA, std::string_view dosB) const;

  private:
    const DosPaths& paths_;
};

}  // namespace tolmi
