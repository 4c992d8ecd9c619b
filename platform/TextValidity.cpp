#include "platform/TextValidity.h"

#include <QByteArrayView>

namespace tolmi::text {

bool IsValidUtf8(std::string_view bytes) {
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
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
