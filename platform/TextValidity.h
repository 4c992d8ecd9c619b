#pragma once

#include <cstddef>
#include <string_view>

// Whether bytes read from a file are UTF-8, the other encoding a Japanese text file comes in
// besides CP932 (whose check is the converter's, IsValidCp932 in Text.h). Nothing here
// converts; the check only decides how a text is shown.
namespace tolmi::text {

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate.
bool IsValidUtf8(std::string_view bytes);

// The length of the well-formed UTF-8 character at `at`, 0 when the bytes there are none.
std::size_t Utf8CharLength(std::string_view bytes, std::size_t at);

}  // namespace tolmi::text
