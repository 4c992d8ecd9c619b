#pragma once

#include <cstddef>
#include <string_view>

// Whether bytes read from a file are text in one of the two encodings a Japanese text file
// comes in. Nothing here converts; the checks only decide how a text is shown.
namespace tolmi::text {

// Every byte sequence is a character of code page 932 with a Unicode form.
bool IsValidCp932(std::string_view bytes);

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate.
bool IsValidUtf8(std::string_view bytes);

// The length of the well-formed UTF-8 character at `at`, 0 when the bytes there are none.
std::size_t Utf8CharLength(std::string_view bytes, std::size_t at);

}  // namespace tolmi::text
