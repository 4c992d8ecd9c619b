#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Byte rules for code page 932 text. Every text inside the program is a std::string of
// CP932 bytes; these helpers never split a double-byte character or touch a trail byte.
namespace tolmi::text {

// 0x81-0x9F and 0xE0-0xFC open a double-byte character.
inline bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// 0x40-0x7E and 0x80-0xFC can close one; a lead byte followed by anything else (a blank, a
// quote) stands alone.
bool IsTrailByte(unsigned char c);

// Lower-cases the single-byte letters A-Z only; double-byte characters stay intact.
std::string Lower(std::string_view s);
// Upper-cases the single-byte letters a-z only, under the same rule.
std::string Upper(std::string_view s);

// Removes blanks (0x20) at the end, or at the start.
std::string TrimRight(std::string_view s);
std::string TrimLeft(std::string_view s);

// Position of the last real backslash, npos when there is none. A trail byte 0x5C
// (as in the second byte of "ソ" or "表") is not a backslash.
std::size_t LastBackslash(std::string_view s);

// The longest prefix of at most `capacity` bytes that does not end in half a character.
std::string CutToBytes(std::string_view s, std::size_t capacity);

// Number of characters, a double-byte character counting as one.
std::size_t CharCount(std::string_view s);

// CP932 -> UTF-8. Bytes that have no Unicode form become U+FFFD; `exact` tells whether
// that happened.
std::string ToUtf8(std::string_view cp932, bool* exact = nullptr);

// Every byte sequence is a character of code page 932 with a Unicode form.
bool IsValidCp932(std::string_view bytes);

// UTF-8 -> CP932. A character without a CP932 form (or an invalid byte) becomes "?";
// `exact` tells whether that happened.
std::string FromUtf8(std::string_view utf8, bool* exact = nullptr);

// UTF-16 code units -> UTF-8, an unpaired surrogate becoming U+FFFD; and back, a byte that
// is no UTF-8 becoming U+FFFD (`exact` tells whether that happened). For the texts of
// Windows programs, which are UTF-16 inside.
std::string Utf16ToUtf8(std::u16string_view units);
std::u16string Utf8ToUtf16(std::string_view utf8, bool* exact = nullptr);

// The DOS form (CP932) of one host file name. A UTF-8 name is converted; a name that is
// not UTF-8 but is CP932 (unpacked from an old archive without conversion) is those CP932
// bytes. A character without an exact form becomes "?" and `exact` is false: one that CP932
// lacks, one that only a best-fit mapping turns into another character (U+00A3 into the
// full-width U+FFE1), one that no DOS name can hold (a separator, a wildcard, a control
// character, : " < > |). So two different host names never share a shown name unnoticed.
std::string DosNameOfHostName(std::string_view hostName, bool* exact = nullptr);

// Whether a directory ends in its separator: a real backslash, or the "/" of a directory
// that no drive holds and so keeps its host form ("/opt/tolmi/").
bool EndsInSeparator(std::string_view directory);

// Joins a directory and a name with exactly one backslash between them; a directory that
// ends in "/" is joined without another separator.
std::string JoinPath(std::string_view directory, std::string_view name);

}  // namespace tolmi::text
