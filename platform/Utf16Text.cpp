// The UTF-16 conversions of Text.h, on Qt's codec, in a file of their own: only the code of
// Windows programs' texts (the registry) needs them, and a program that never converts
// UTF-16 (a snapshot of a directory) then never loads Qt at all.
#include <QString>

#include "platform/Text.h"
#include "platform/TextValidity.h"

namespace tolmi::text {

std::string Utf16ToUtf8(std::u16string_view units) {
    QByteArray utf8 = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toUtf8();
    return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
}

std::u16string Utf8ToUtf16(std::string_view utf8, bool* exact) {
    if (exact) *exact = IsValidUtf8(utf8);
    QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

}  // namespace tolmi::text
