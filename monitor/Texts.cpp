#include "monitor/Texts.h"

#include "platform/Text.h"

namespace tolmi {

std::string Texts::J(const char* utf8) {
    return text::FromUtf8(utf8);
}

const Texts& T() {
    static const Texts texts;
    return texts;
}

}  // namespace tolmi
