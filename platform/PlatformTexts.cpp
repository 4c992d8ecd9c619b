#include "platform/PlatformTexts.h"

#include "platform/Text.h"

namespace tolmi {

std::string PlatformTexts::J(const char* utf8) const {
    return text::FromUtf8(translate_ ? translate_(kPlatformTextsTable, utf8) : std::string(utf8));
}

namespace {

PlatformTexts& Shown() {
    static PlatformTexts texts;
    return texts;
}

}  // namespace

const PlatformTexts& PT() {
    return Shown();
}

const PlatformTexts& JapanesePlatformTexts() {
    static const PlatformTexts texts;
    return texts;
}

void TranslatePlatformTexts(TextTranslator translate) {
    // Assigned in place: the table stays where every reference to it points.
    Shown() = PlatformTexts(translate);
}

}  // namespace tolmi
