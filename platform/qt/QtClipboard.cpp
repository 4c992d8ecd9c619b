#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "platform/Text.h"

namespace tolmi {

void QtClipboard::SetText(std::string_view cp932) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text::ToUtf8(cp932)));
}

}  // namespace tolmi
