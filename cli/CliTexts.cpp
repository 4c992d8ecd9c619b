#include "cli/CliTexts.h"

#include "platform/Text.h"

namespace tolmi {

namespace {

std::vector<std::string>& Written() {
    static std::vector<std::string> texts;
    return texts;
}

}  // namespace

std::string CliTexts::J(const char* utf8) {
    std::string text = text::FromUtf8(utf8);
    Written().push_back(text);
    return text;
}

const CliTexts& CT() {
    static const CliTexts texts;
    return texts;
}

const std::vector<std::string>& CliTextsBothWays() {
    CT();  // builds the table, which names every text of it
    return Written();
}

}  // namespace tolmi
