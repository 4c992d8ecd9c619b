/*
 * Converts the hook's texts from UTF-8 and shares one set, built at the first HT() call.
 */
#include "hook/HookTexts.h"

#include "platform/Text.h"

namespace tolmi::hook {

std::string HookTexts::J(const char* utf8) {
    return text::FromUtf8(utf8);
}

const HookTexts& HT() {
    static const HookTexts texts;
    return texts;
}

}  // namespace tolmi::hook
