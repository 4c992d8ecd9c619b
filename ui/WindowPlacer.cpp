#include "ui/WindowPlacer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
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

// The native window once it is shown, which has the window system's geometry; the widget
// before, which has the geometry the window will be shown with.
const QWindow* Shown(const QWidget& window) {
    const QWindow* native = window.windowHandle();
    return native && native->isVisible() ? native : nullptr;
}

QRect Inner(const QWidget& window) {
    if (const QWindow* native = Shown(window)) return native->geometry();
    return window.geometry();
}

}  // namespace

QRect WindowPlacer::OuterFrame(const QWidget& window) {
    // The widget learns of a frame only when its own area moves or resizes; a frame that
    // comes around a window left where it was is known to the native window alone.
    if (const QWindow* native = Shown(window)) return native->frameGeometry();
    return window.frameGeometry();
}

WindowPlacer::WindowPlacer(QWidget& window) : QObject(&window), window_(window) {
    window_.installEventFilter(this);
}

void WindowPlacer::Place(Target target) {
    target_ = std::move(target);
    following_ = true;
    WatchNativeWindow();
    Apply();
}

void WindowPlacer::Apply() {
    const QRect frame = OuterFrame(window_);
    const QRect inner = Inner(window_);
    const QPoint wanted = target_(frame.size());
    placedMargins_ = QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                              frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const PlacePoint at = PlaceOnScreens(Screens(), inner.width(), inner.height(),
                                         {placedMargins_.left(), placedMargins_.top(),
                                          placedMargins_.right(), placedMargins_.bottom()},
                                         {wanted.x(), wanted.y()});
    placedFrame_ = QRect(QPoint(at.x, at.y), frame.size());
    placedClient_ = placedFrame_.topLeft() + (inner.topLeft() - frame.topLeft());
    // Placed by its own area, which the window manager keeps apart from the frame whatever
    // its gravity: a move() would go by the widget's idea of the frame.
    landed_ = frame.topLeft() == placedFrame_.topLeft();
    if (!landed_) window_.setGeometry(QRect(placedClient_, inner.size()));
}

void WindowPlacer::Follow() {
    if (!following_ || !Shown(window_) || window_.isMinimized() || window_.isMaximized()) return;
    const QRect frame = OuterFrame(window_);
    const QRect inner = Inner(window_);
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                           frame.right() - inner.right(), frame.bottom() - inner.bottom());
    // A frame that comes or changes keeps either the frame's corner or the window's own area
    // where they were put, as the window manager's gravity has it.
    const bool whereItWasPut =
        frame.topLeft() == placedFrame_.topLeft() || inner.topLeft() == placedClient_;
    if (margins != placedMargins_ || frame.size() != placedFrame_.size()) {
        if (landed_ && !whereItWasPut) {
            following_ = false;  // moved since it was put, and then reframed: left alone
            return;
        }
        Apply();
        return;
    }
    if (frame.topLeft() == placedFrame_.topLeft()) {
        landed_ = true;
    } else if (landed_) {
        // Moved by someone else (the user, or the window manager placing it itself) after
        // it was where it was put: from then on it stays where they put it.
        following_ = false;
    }
    // Else the window system has not caught up with the last placing yet.
}

void WindowPlacer::WatchNativeWindow() {
    QWindow* native = window_.windowHandle();
    if (native == nullptr || native == watchedNative_) return;
    native->installEventFilter(this);
    watchedNative_ = native;
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == &window_ && type == QEvent::Show) WatchNativeWindow();
    // The frame's arrival moves and resizes the native window's frame alone: the widget
    // hears of it only when its own area moves too.
    if ((watched == &window_ || watched == watchedNative_) &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
         type == QEvent::Expose))
        Follow();
    return QObject::eventFilter(watched, event);
}

}  // namespace tolmi
