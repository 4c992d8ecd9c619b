#include "tree/TreeTexts.h"

#include "platform/Text.h"

namespace tolmi {

std::string TreeTexts::J(const char* utf8) const {
    return text::FromUtf8(translate_ ? translate_(kTreeTextsTable, utf8) : std::string(utf8));
}

namespace {

TreeTexts& Shown() {
    static TreeTexts texts;
    return texts;
}

}  // namespace

const TreeTexts& TT() {
    return Shown();
}

void TranslateTreeTexts(TextTranslator translate) {
    // Assigned in place: the table stays where every reference to it points.
    Shown() = TreeTexts(translate);
}

}  // namespace tolmi
