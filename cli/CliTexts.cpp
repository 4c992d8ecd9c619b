#include "cli/CliTexts.h"

#include "platform/Text.h"

namespace tolmi {

std::string CliTexts::J(const char* utf8) {
    return text::FromUtf8(utf8);
}

const CliTexts& CT() {
    static const CliTexts texts;
    return texts;
}

}  // namespace tolmi
