#pragma once

#include <string>

namespace tolmi {

// Puts a fixed text of a text table into the language the windows speak: given the table's
// name and the text's Japanese form (UTF-8), the text to show (UTF-8); the Japanese form
// itself when there is no translation. The logic stays free of any translation system: the
// view layer sets one and the tables are built again through it.
using TextTranslator = std::string (*)(const char* table, const char* utf8);

}  // namespace tolmi
