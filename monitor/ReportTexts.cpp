/*
 * Builds the report texts at the first RT() call and shares them afterwards.
 */
#include "monitor/ReportTexts.h"

#include "platform/Text.h"

namespace tolmi {

std::string ReportTexts::J(const char* utf8) {
    return text::FromUtf8(utf8);
}

const ReportTexts& RT() {
    static const ReportTexts texts;
    return texts;
}

}  // namespace tolmi
