#include "app/HistoryTexts.h"

#include "platform/Text.h"

namespace tolmi {

std::string HistoryTexts::J(const char* utf8) const {
    return text::FromUtf8(translate_ ? translate_(kHistoryTextsTable, utf8) : std::string(utf8));
}

namespace {

HistoryTexts& Shown() {
    static HistoryTexts texts;
    return texts;
}

}  // namespace

const HistoryTexts& HT() {
    return Shown();
}

void TranslateHistoryTexts(TextTranslator translate) {
    // Assigned in place: the table stays where every reference to it points.
    Shown() = HistoryTexts(translate);
}

}  // namespace tolmi
