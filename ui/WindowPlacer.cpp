#include "ui/WindowPlacer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <vector>

#include "app/WindowPlacement.h"

namespace tolmi {

namespace {

std::vector<PlaceRect> Screens() {
    std::vector<PlaceRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        screens.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    return screens;
}

}  // namespace

WindowPlacer::WindowPlacer(QWidget& window) : QObject(&window), window_(window) {
    window_.installEventFilter(this);
}

void WindowPlacer::Place(Target target) {
    target_ = std::move(target);
    following_ = true;
    Apply();
}

void WindowPlacer::Apply() {
    const QRect frame = window_.frameGeometry();
    const QRect inner = window_.geometry();
    const FrameMargins margins{inner.left() - frame.left(), inner.top() - frame.top(),
                               frame.right() - inner.right(), frame.bottom() - inner.bottom()};
    const QPoint wanted = target_(frame.size());
    const PlacePoint at =
        PlaceOnScreens(Screens(), inner.width(), inner.height(), margins, {wanted.x(), wanted.y()});
    placedFrame_ = QRect(QPoint(at.x, at.y), frame.size());
    placedClient_ = placedFrame_.topLeft() + (inner.topLeft() - frame.topLeft());
    // A window's move() is by its frame, as far as Qt knows the frame.
    if (frame.topLeft() != placedFrame_.topLeft()) window_.move(placedFrame_.topLeft());
}

void WindowPlacer::Follow() {
    if (!following_ || !window_.isVisible() || window_.isMinimized() || window_.isMaximized())
        return;
    const QRect frame = window_.frameGeometry();
    const QPoint client = window_.geometry().topLeft();
    if (frame == placedFrame_ && client == placedClient_) return;
    // A frame that came or changed keeps either the frame's corner or the inner area where
    // they were put, as the window manager's gravity has it; anything else is a move by
    // someone else (the user, or the window manager placing the window itself), which is
    // left as it is from then on.
    if (frame.topLeft() != placedFrame_.topLeft() && client != placedClient_) {
        following_ = false;
        return;
    }
    Apply();
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                event->type() == QEvent::Show))
        Follow();
    return QObject::eventFilter(watched, event);
}

}  // namespace tolmi
