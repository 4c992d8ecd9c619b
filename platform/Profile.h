#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace tolmi {

// Reader and writer of Windows profile files ("*.ini"), behaving as the Windows profile
// functions do: section and key names case-insensitive; blanks around keys and values
// ignored; a value cut to its room in bytes without half a character; the default when the
// file, the section or the key is missing. Writes create the file, the section and the key,
// keep every other line byte for byte, are atomic (temporary file and rename) and are
// serialised between processes by a lock. All texts are CP932; paths are DOS paths.
class Profile {
public:
    explicit Profile(const FileSystem& fs);

    // The leading decimal number of the value (an optional minus or plus sign allowed), 0
    // when it begins with none, `defaultValue` when the key is missing or its value empty.
    long GetPrivateProfileInt(std::string_view section, std::string_view key, long defaultValue,
                              std::string_view path) const;

    // The value cut to `room` bytes of text; when the key is missing, `defaultValue` without
    // its trailing blanks, cut the same way.
    std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                        std::string_view defaultValue, std::size_t room,
                                        std::string_view path) const;

    // false when the file cannot be written; the file then stays as it was and `error`
    // (CP932) says why. The value ends at its first CR, LF or NUL, so it can never add
    // lines of its own; it reads back as written, enclosing quotes included.
    bool WritePrivateProfileString(std::string_view section, std::string_view key,
                                   std::string_view value, std::string_view path,
                                   std::string* error = nullptr) const;

    // The same as GetPrivateProfileString on WIN.INI in the Windows directory.
    std::string GetProfileString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue, std::size_t room) const;

private:
    const FileSystem& fs_;
};

}  // namespace tolmi
