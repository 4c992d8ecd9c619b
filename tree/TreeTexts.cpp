#include "tree/TreeTexts.h"

#include "platform/Text.h"

namespace tolmi {

std::string TreeTexts::J(const char* utf8) {
    return text::FromUtf8(utf8);
}

const TreeTexts& TT() {
    static const TreeTexts texts;
    return texts;
}

}  // namespace tolmi
