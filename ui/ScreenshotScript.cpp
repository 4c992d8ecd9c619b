#include "ui/ScreenshotScript.h"

#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "ui/frmTolmi.h"

namespace tolmi {

ScreenshotScript::ScreenshotScript(frmTolmi& window) : QObject(&window), window_(window) {
    const char* prefix = std::getenv("TOLMI_SCREENSHOT");
    if (prefix == nullptr || *prefix == '\0') return;
    prefix_ = QString::fromLocal8Bit(prefix);
    QTimer::singleShot(1000, this, [this] {
        Save(QStringLiteral("-running.png"));
        WaitForGo(600);
    });
}

void ScreenshotScript::Save(const QString& suffix) {
    window_.Refresh();
    const QString path = prefix_ + suffix;
    // The whole window with its menu bar, as painted now.
    if (!window_.grab().save(path)) std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
}

void ScreenshotScript::WaitForGo(int triesLeft) {
    if (!QFileInfo::exists(prefix_ + QStringLiteral(".go")) && triesLeft > 0) {
        QTimer::singleShot(100, this, [this, triesLeft] { WaitForGo(triesLeft - 1); });
        return;
    }
    if (auto* button = window_.findChild<QPushButton*>(QStringLiteral("cmdOnOff"))) {
        button->click();
    }
    QTimer::singleShot(500, this, [this] {
        Save(QStringLiteral("-stopped.png"));
        window_.close();
    });
}

}  // namespace tolmi
