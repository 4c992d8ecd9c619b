#include "platform/TextValidity.h"

#include <QByteArrayView>

namespace tolmi::text {

bool IsValidUtf8(std::string_view bytes) {
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

}  // namespace tolmi::text
