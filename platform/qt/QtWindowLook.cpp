#include "platform/qt/QtWindowLook.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tolmi {

namespace {

constexpr double kDesignPoints = 9;

// The desktop's font size in points, as the platform theme gives it: the program sets the
// application's font itself.
double DesktopPoints() {
    const double points = QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
    return points > 0 ? points : kDesignPoints;
}

}  // namespace

double FontScale() {
    return std::max(1.0, DesktopPoints() / kDesignPoints);
}

QFont ProgramFont() {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSizeF(kDesignPoints * FontScale());
    return font;
}

QFont ProgramListFont() {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSizeF(10 * FontScale());
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QString WindowTitle(const QString& caption) {
    // Qt shows a doubled mark as one literal "[*]".
    QString escaped = caption;
    escaped.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return escaped;
}

void FitOnScreen(QWidget& window, QSize wanted) {
    // A window without a parent (the help) opens by the window the user works in.
    const QWidget* parent = window.parentWidget() ? window.parentWidget() : QApplication::activeWindow();
    QScreen* screen = parent ? parent->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        window.resize(wanted);
        return;
    }
    const QRect area = screen->availableGeometry();
    // The frame the window manager adds comes on top of the window's own size; the platform
    // knows it once the native window exists, if it knows it before the window is shown.
    window.winId();
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
    const QSize size = wanted.boundedTo(room).expandedTo(window.minimumSize().boundedTo(room));
    window.resize(size);
    QPoint at = window.pos();
    if (parent != nullptr && !window.isVisible()) {
        // Where Qt would put a new window: over the middle of its parent.
        const QRect over = parent->window()->frameGeometry();
        at = over.center() - QPoint(size.width() / 2, size.height() / 2);
    }
    // The near edge first when even the smallest size runs over.
    const int x = std::min(at.x(), area.right() + 1 - size.width() - frame.width());
    const int y = std::min(at.y(), area.bottom() + 1 - size.height() - frame.height());
    window.move(std::max(x, area.left()), std::max(y, area.top()));
}

}  // namespace tolmi
