#include "platform/TextValidity.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include "platform/Text.h"

namespace tolmi::text {

namespace {

bool IsAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

bool IsValidCp932(std::string_view bytes) {
    if (IsAscii(bytes)) return true;
    // The converter puts U+FFFD for every byte sequence without a Unicode form, and no
    // character of code page 932 maps to U+FFFD itself.
    return ToUtf8(bytes).find("\xEF\xBF\xBD") == std::string::npos;
}

bool IsValidUtf8(std::string_view bytes) {
    if (IsAscii(bytes)) return true;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

}  // namespace tolmi::text
