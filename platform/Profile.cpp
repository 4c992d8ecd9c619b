#include "platform/Profile.h"

#include <cerrno>
#include <optional>

#include "platform/ErrorText.h"
#include "platform/ProfileFile.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

// Room for the Windows directory when WIN.INI is looked up; far more than any DOS path.
constexpr std::size_t kWindowsDirectoryRoom = 260;

std::optional<std::string> ReadValue(const FileSystem& fs, std::string_view section,
                                     std::string_view key, std::string_view path) {
    std::optional<std::string> host = fs.ResolveExisting(path);
    if (!host) return std::nullopt;
    return ProfileFile(*host).Read(section, key);
}

}  // namespace

Profile::Profile(const FileSystem& fs) : fs_(fs) {}

long Profile::GetPrivateProfileInt(std::string_view section, std::string_view key,
                                   long defaultValue, std::string_view path) const {
    // A key with nothing after its "=" holds no number at all, as for the Windows reader.
    std::optional<std::string> value = ReadValue(fs_, section, key, path);
    if (!value || value->empty()) return defaultValue;
    return ProfileFile::LeadingNumber(*value);
}

std::string Profile::GetPrivateProfileString(std::string_view section, std::string_view key,
                                             std::string_view defaultValue, std::size_t room,
                                             std::string_view path) const {
    std::optional<std::string> value = ReadValue(fs_, section, key, path);
    if (value) return text::CutToBytes(*value, room);
    // The Windows reader drops the blanks at the end of a default, not those at its start.
    return text::CutToBytes(text::TrimRight(defaultValue), room);
}

bool Profile::WritePrivateProfileString(std::string_view section, std::string_view key,
                                        std::string_view value, std::string_view path,
                                        std::string* error) const {
    std::optional<std::string> host = fs_.ResolveForWrite(path);
    if (!host) {
        // The directory is not there (or no drive holds the path).
        if (error) *error = ErrorText(ENOENT);
        return false;
    }
    return ProfileFile(*host).Write(section, key, value, error);
}

std::string Profile::GetProfileString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue, std::size_t room) const {
    std::string winIni = text::JoinPath(fs_.GetWindowsDirectory(kWindowsDirectoryRoom), "win.ini");
    return GetPrivateProfileString(section, key, defaultValue, room, winIni);
}

}  // namespace tolmi
