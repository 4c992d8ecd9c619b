/*
 * Keeps at most one wait cursor of its own on Qt's override stack: `on_` pairs the push with one
 * restore, at destruction at the latest.
 */
#include "platform/qt/QtMousePointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace tolmi {

QtMousePointer::~QtMousePointer() {
    if (on_) QGuiApplication::restoreOverrideCursor();
}

void QtMousePointer::SetHourglass(bool on) {
    if (on == on_) return;
    on_ = on;
    if (on) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace tolmi
