#pragma once

#include <QString>
#include <string>

#include "app/MainWindowModel.h"

namespace tolmi {

// The language the windows speak. The program's texts are written in Japanese; another
// language is a Qt Linguist translation (tolmi_<code>.qm) of the text tables, looked for in
// "translations" beside the executable (the build tree) or in ../share/tolmi/translations
// (an installed tree). Qt's own words (a line edit's menu, its shortcuts) follow through
// Qt's translation of the same language. Switching builds the text tables again and tells
// every open window (QEvent::LanguageChange), so each sets its captions anew.
class ProgramLanguage {
  public:
    // Where the program's translations are looked for, from the executable's directory.
    static void FindTranslations(const std::string& executableDir);
    // The directory in use (for tests and the screenshots).
    static QString TranslationsDirectory();

    // Switches to `language`; false when its translation could not be loaded, the windows
    // then staying in Japanese.
    static bool Apply(Language language);
    static Language Current();

    // The name of the help document in `language`: tolmi.hlp, tolmi-en.hlp.
    static const char* HelpFileName(Language language);
};

}  // namespace tolmi
