#include "platform/qt/QtEventYield.h"

#include <QCoreApplication>
#include <utility>

namespace tolmi {

QtEventYield::QtEventYield(std::function<void()> refresh) : refresh_(std::move(refresh)) {}

void QtEventYield::SetRefresh(std::function<void()> refresh) {
    refresh_ = std::move(refresh);
}

void QtEventYield::DoEvents() {
    if (refresh_) refresh_();
    QCoreApplication::processEvents();
}

}  // namespace tolmi
