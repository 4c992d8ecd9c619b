#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/WinePrefix.h"

namespace tolmi {

// What GetDriveType reports for a drive number.
enum class DriveType : int {
    Unknown = 0,
    Missing = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    Cdrom = 5,
    Ramdisk = 6,
};

struct Drive {
    DriveType type = DriveType::Missing;
    std::string hostDir;  // absolute host directory, UTF-8, without a trailing slash (except "/")
};

// The map from drive letters A-Z to host directories, and the Windows directory.
class DriveTable {
public:
    DriveTable();  // every drive missing, Windows directory C:\WINDOWS

    // C: a fixed disk at "/".
    static DriveTable BuiltIn();

    // $TOLMI_DRIVES when set; else $WINEPREFIX (default ~/.wine)/dosdevices when it exists;
    // else the built-in table. A problem (unreadable file, bad line) is described in
    // `problem` (UTF-8) and the usable part of the table is kept.
    static DriveTable FromEnvironment(std::string* problem = nullptr);

    // A profile file: [Drives] X=type host-directory, [Windows] Directory=C:\WINDOWS.
    static std::optional<DriveTable> FromFile(const std::string& hostFile, std::string* problem);

    // The dosdevices directory of a Wine prefix: every link "x:" is a fixed disk. The table
    // keeps the prefix (see winePrefix).
    static std::optional<DriveTable> FromWinePrefix(const std::string& prefixDir);

    // The Wine prefix the table was read from; nullptr for a table from a file or the
    // built-in one, whose drives no Wine prefix stands behind.
    const WinePrefix* winePrefix() const { return winePrefix_ ? &*winePrefix_ : nullptr; }

    void Set(char letter, DriveType type, std::string hostDir);
    void SetWindowsDirectory(std::string dosPath);  // CP932

    // 0 for A to 25 for Z; 1 for a drive that is not in the table or a number out of range,
    // except that A: and B: not in the table are removable drives without a disk (2).
    int GetDriveType(int driveNumber) const;

    // nullptr when the drive is missing. `letter` in either case.
    const Drive* Find(char letter) const;

    // The Windows directory, cut to `room` bytes without half a character.
    std::string GetWindowsDirectory(std::size_t room) const;

    // The DOS form of an absolute host path: the drive whose host directory holds it (the
    // longest such), then the rest with backslashes; the host path itself when no drive
    // holds it. CP932.
    std::string ToDosPath(const std::string& hostPath) const;

private:
    std::array<Drive, 26> drives_;
    std::string windowsDirectory_;
    std::optional<WinePrefix> winePrefix_;
};

}  // namespace tolmi
