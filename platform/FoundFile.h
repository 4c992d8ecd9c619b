#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolmi {

// Which host file an entry is, whatever its name: device and inode.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// One ordinary file found by a directory search, in 64 bytes: its DOS name, its exact host
// name (without the directory, which its search or snapshot holds once for all), its
// modification time and which host file it is. A search of a million files holds a
// million of these, so the host name is stored only where it is more than the DOS name
// with some of its first 32 letters in upper case; a short name fits in the object itself.
class FoundFile {
  public:
    FoundFile() = default;
    FoundFile(std::string_view name, std::string_view hostName, std::int64_t mtime = 0,
              bool exactName = true, FileId id = {});

    // The DOS name, CP932 ("?" for a character without an exact form).
    std::string_view Name() const { return {text_.data(), nameSize_}; }
    // The exact host name (UTF-8, or raw bytes as the directory has them).
    std::string HostName() const;
    // The host file: `hostDir` joined with the host name.
    std::string HostPathIn(std::string_view hostDir) const;
    // Seconds since the epoch.
    std::int64_t Mtime() const { return mtime_; }
    // false: the name holds substitutes and may stand for other names.
    bool ExactName() const { return (flags_ & kInexact) == 0; }
    FileId Id() const { return id_; }

    void SetTimeAndId(std::int64_t mtime, FileId id) {
        mtime_ = mtime;
        id_ = id;
    }
    // Lower-cases the single-byte letters of the DOS name (never a trail byte); the host
    // name stays exact.
    void LowerName();

  private:
    friend class DirectorySearch;  // keeps the state of an entry being read in `flags_`

    enum : std::uint8_t {
        kInexact = 1,     // the name holds substitutes
        kHostStored = 2,  // the host name follows the name in `text_`
        kGone = 4,        // search only: no ordinary file any more
        kUnreadable = 8,  // search only: its state could not be read; errno in `mtime_`
    };
    std::string_view StoredHost() const { return std::string_view(text_).substr(nameSize_); }

    std::string text_;  // the name, then the host name when kHostStored
    std::int64_t mtime_ = 0;
    FileId id_{};
    std::uint32_t upper_ = 0;     // without kHostStored: the host has these bytes in upper case
    std::uint16_t nameSize_ = 0;  // NAME_MAX bytes at most
    std::uint8_t flags_ = 0;
};

}  // namespace tolmi
