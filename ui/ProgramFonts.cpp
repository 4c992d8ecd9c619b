/*
 * Builds two IPAGothic fonts, the list's one hinting at a typewriter face should the family be
 * missing.
 */
#include "ui/ProgramFonts.h"

namespace tolmi {

QFont ProgramFonts::Window() {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSizeF(9);
    return font;
}

QFont ProgramFonts::List() {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSizeF(10);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

}  // namespace tolmi
