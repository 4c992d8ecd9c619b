#include "platform/PlatformTexts.h"

#include "platform/Text.h"

namespace tolmi {

std::string PlatformTexts::J(const char* utf8) {
    return text::FromUtf8(utf8);
}

const PlatformTexts& PT() {
    static const PlatformTexts texts;
    return texts;
}

}  // namespace tolmi
