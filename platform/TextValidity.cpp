#include "platform/TextValidity.h"

namespace tolmi::text {

// The well-formed byte sequences of the Unicode standard (its table of them): the range of
// the second byte is what rules out overlong forms, surrogates and code points past U+10FFFF.
bool IsValidUtf8(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto tail = [&](std::size_t i) { return i < bytes.size() && (at(i) & 0xC0) == 0x80; };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = at(i);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = 0;
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + 1 >= bytes.size() || at(i + 1) < low || at(i + 1) > high) return false;
        for (std::size_t k = 2; k < n; ++k) {
            if (!tail(i + k)) return false;
        }
        i += n;
    }
    return true;
}

std::size_t Utf8CharLength(std::string_view bytes, std::size_t at) {
    const auto c = static_cast<unsigned char>(bytes[at]);
    const std::size_t n = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 0;
    if (n == 0 || at + n > bytes.size()) return 0;
    return IsValidUtf8(bytes.substr(at, n)) ? n : 0;
}

}  // namespace tolmi::text
