/*
 * Turns the program's CP932 text into a QString and makes it the desktop clipboard's content.
 */
#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "platform/Text.h"
#include "platform/qt/QtText.h"

namespace tolmi {

void QtClipboard::SetText(std::string_view cp932) {
    QGuiApplication::clipboard()->setText(FromCp932(cp932));
}

}  // namespace tolmi
