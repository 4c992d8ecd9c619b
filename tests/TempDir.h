#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/DriveTable.h"

namespace tolmi::testing {

// A fresh host directory removed at the end of the test, with helpers to lay out files.
class TempDir {
  public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "tolmi-test-XXXXXX").string();
        char* made = mkdtemp(templ.data());
        path_ = made ? made : templ;
    }
    ~TempDir() {
        for (const std::string& p : unwritable_) SetImmutable(p, false);
        std::error_code ec;
        for (const std::string& p : unwritable_)
            std::filesystem::permissions(p, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

    // Creates a directory (and its parents) below the temp dir; returns its host path.
    std::string Dir(const std::string& rel) const {
        std::filesystem::create_directories(*this / rel);
        return *this / rel;
    }

    // Writes a file (parents created) with the exact bytes given; returns its host path.
    std::string File(const std::string& rel, const std::string& bytes = "") const {
        std::filesystem::path p = *this / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    // Writes the exact bytes to a file at a host path (its directory must exist).
    static void Write(const std::string& hostPath, const std::string& bytes) {
        std::ofstream(hostPath, std::ios::binary) << bytes;
    }

    static std::string Read(const std::string& hostPath) {
        std::ifstream in(hostPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Makes a file or directory below the temp dir that cannot be written, by root neither:
    // no write permission, and for root the immutable attribute. false when the host
    // allows neither (the caller then skips its test).
    bool MakeUnwritable(const std::string& hostPath) const {
        unwritable_.push_back(hostPath);
        std::error_code ec;
        std::filesystem::permissions(hostPath,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove, ec);
        if (::geteuid() == 0) SetImmutable(hostPath, true);
        return ::access(hostPath.c_str(), W_OK) != 0;
    }

    // Sets a file's modification time (seconds since the epoch).
    static void SetTime(const std::string& hostPath, std::int64_t t) {
        std::filesystem::last_write_time(hostPath,
                                         std::filesystem::file_time_type::clock::from_sys(
                                             std::chrono::sys_seconds(std::chrono::seconds(t))));
    }

    // A drive table with C: a fixed disk at <temp>/c (created) and Windows in C:\WINDOWS.
    DriveTable Drives() const {
        DriveTable t;
        t.Set('C', DriveType::Fixed, Dir("c"));
        t.SetWindowsDirectory("C:\\WINDOWS");
        return t;
    }

  private:
    static void SetImmutable(const std::string& hostPath, bool on) {
        int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }

    std::string path_;
    mutable std::vector<std::string> unwritable_;
};

// Seconds since the epoch of a wall-clock time in the host's time zone; mktime decides
// whether daylight saving applies.
inline std::int64_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

}  // namespace tolmi::testing
