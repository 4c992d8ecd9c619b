#pragma once

#include <QString>
#include <string_view>

#include "platform/Text.h"

namespace tolmi {

// The program keeps its texts in CP932; Qt is handed them only where they are shown.
inline QString FromCp932(std::string_view cp932) {
    return QString::fromStdString(text::ToUtf8(cp932));
}

}  // namespace tolmi
