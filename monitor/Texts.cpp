#include "monitor/Texts.h"

#include "platform/Text.h"

namespace tolmi {

std::string Texts::J(const char* utf8) const {
    return text::FromUtf8(translate_ ? translate_(kTextsTable, utf8) : std::string(utf8));
}

namespace {

Texts& Shown() {
    static Texts texts;
    return texts;
}

}  // namespace

const Texts& T() {
    return Shown();
}

const Texts& JapaneseTexts() {
    static const Texts texts;
    return texts;
}

void TranslateTexts(TextTranslator translate) {
    // Assigned in place: the table stays where every reference to it points.
    Shown() = Texts(translate);
}

}  // namespace tolmi
