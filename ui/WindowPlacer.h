#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;
class QWindow;

namespace tolmi {

// Keeps a top-level window's outer frame where it is wanted. Positions are the frame's, but
// a window manager frames a window only once it is shown, and until then Qt moves a window
// by its inner area: so the window is placed again whenever its frame turns out other than
// it was placed with, until someone else moves it. Where it goes is the placement rule of
// the screens (a title bar out of reach comes back onto a screen).
class WindowPlacer : public QObject {
  public:
    // The wanted top-left of the frame, for the frame's size as known now.
    using Target = std::function<QPoint(QSize frame)>;

    explicit WindowPlacer(QWidget& window);

    // Places the window now and again as its frame comes or changes.
    void Place(Target target);

    // The window's outer frame as the window system has it now.
    static QRect OuterFrame(const QWidget& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Apply();
    void Follow();
    void WatchNativeWindow();

    QWidget& window_;
    Target target_;
    bool following_ = false;
    QPointer<QWindow> watchedNative_;
    // The frame, the inner area's top-left and the frame's margins as the window was last
    // put; whether the window has been seen there since.
    QRect placedFrame_;
    QPoint placedClient_;
    QMargins placedMargins_;
    bool landed_ = false;
};

}  // namespace tolmi
