#include "platform/qt/QtEventYield.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>
#include <utility>

namespace tolmi {

QtEventYield::QtEventYield(std::function<void()> refresh) : refresh_(std::move(refresh)) {}

void QtEventYield::SetRefresh(std::function<void()> refresh) {
    refresh_ = std::move(refresh);
}

void QtEventYield::PaintNow() {
    if (refresh_) refresh_();
    // A widget that the refresh has just shown asks through the event queue to be painted;
    // only those requests are handled here, never an input event. repaint() then paints
    // each window at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) window->repaint();
    }
}

void QtEventYield::DoEvents() {
    if (refresh_) refresh_();
    QCoreApplication::processEvents();
}

}  // namespace tolmi
