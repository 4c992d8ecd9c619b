#include "platform/TextValidity.h"

#include <QByteArrayView>

#include "platform/Text.h"

namespace tolmi::text {

bool IsValidCp932(std::string_view bytes) {
    bool exact = true;
    ToUtf8(bytes, &exact);
    return exact;
}

bool IsValidUtf8(std::string_view bytes) {
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

}  // namespace tolmi::text
