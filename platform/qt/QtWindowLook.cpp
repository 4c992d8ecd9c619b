#include "platform/qt/QtWindowLook.h"

namespace tolmi {

QFont ProgramFont() {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSizeF(9);
    return font;
}

QFont ProgramListFont() {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSizeF(10);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QString WindowTitle(const QString& caption) {
    // Qt shows a doubled mark as one literal "[*]".
    QString escaped = caption;
    escaped.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return escaped;
}

}  // namespace tolmi
