#pragma once

#include <QString>

namespace tolmi::testing::widgets {

// The widgets' texts are compared as the widgets hold them; the tests write them in UTF-8.
inline QString J(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace tolmi::testing::widgets
