#pragma once

#include <string>

#include "platform/Text.h"

namespace tolmi::testing {

// Test texts are written in UTF-8 and compared in the program's own CP932 bytes.
inline std::string J(const char* utf8) {
    return text::FromUtf8(utf8);
}

}  // namespace tolmi::testing
