#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolmi {

// One profile file ("*.ini") on the host, read and changed the way the Windows profile
// functions do it. Owns the line format and the safe replacement of the file; knows
// nothing about DOS paths.
//
// Reading: a line ends at CR LF, CR or LF. Blanks (space, tab, vertical tab) around names
// and values are ignored. A line starting with "[" opens a section whose name runs to the
// first "]" that is no trail byte, or to the end of the line when there is none; a line
// starting with ";" is a comment; inside a section a line holding "=" is a key, any other
// line is not. Names match case-insensitively (single-byte letters only; double-byte
// characters exactly); the first matching section is the only one searched and the first
// matching key in it wins. A value ends at a NUL byte, and one pair of matching quotes
// (" or ') around it is removed.
//
// Writing keeps every line it does not change byte for byte, line ends included. A key
// whose value changes becomes the line name=value, ended as before (CR LF when it was the
// last line without an end). A value that is itself enclosed in quotes is written with one
// pair more, so that it reads back as written.
class ProfileFile {
  public:
    explicit ProfileFile(std::string hostPath);

    // The value, quotes removed; nullopt when the file, the section or the key is missing.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;

    // Sets the key, creating the file, the section and the key when missing. The value
    // ends at its first CR, LF or NUL, so it can never add lines to the file. A section or
    // key name that could not be read back (empty section, CR, LF, NUL, "=" in a key, "]"
    // in a section or a lone lead byte at its end) is refused. false when the file cannot
    // be written; the file then stays as it was, and `error` (CP932) says why.
    bool Write(std::string_view section, std::string_view key, std::string_view value,
               std::string* error = nullptr) const;

    // The same on file contents, for callers that hold the bytes already.
    static std::optional<std::string> Find(std::string_view content, std::string_view section,
                                           std::string_view key);
    static std::string Apply(std::string_view content, std::string_view section,
                             std::string_view key, std::string_view value);

    // The leading decimal number of a value: an optional "-" or "+" and digits, 0 when
    // there are none; saturates at the limits of long.
    static long LeadingNumber(std::string_view value);

    const std::string& HostPath() const { return hostPath_; }

  private:
    std::string hostPath_;
};

}  // namespace tolmi
