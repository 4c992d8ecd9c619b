#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/DosPaths.h"

namespace tolmi {

// What tells one state of a file from another: its full modification time and its size.
struct FileStamp {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    std::int64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

// Operations on single files, named by DOS paths or by exact host paths: times and stamps,
// copies that never leave a target half-written, and deletions of exactly one entry.
class FileOperations {
  public:
    explicit FileOperations(const DosPaths& paths);

    bool OrdinaryFileExists(std::string_view dosPath) const;
    std::optional<std::int64_t> FileTime(std::string_view dosPath) const;
    static std::optional<std::int64_t> HostFileTime(const std::string& hostPath);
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
