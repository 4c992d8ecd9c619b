#include "ui/ScreenshotScript.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFileInfo>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "ui/frmDiff.h"
#include "ui/frmTolmi.h"

namespace tolmi {

ScreenshotScript::ScreenshotScript(frmTolmi& window) : QObject(&window), window_(window) {
    const char* prefix = std::getenv("TOLMI_SCREENSHOT");
    if (prefix == nullptr || *prefix == '\0') return;
    prefix_ = QString::fromLocal8Bit(prefix);
    QTimer::singleShot(1000, this, [this] {
        Save(window_, QStringLiteral("-running.png"));
        WaitForGo(600);
    });
}

void ScreenshotScript::Save(QWidget& widget, const QString& suffix) {
    window_.Refresh();
    const QString path = prefix_ + suffix;
    // The whole window with its menu bar, as painted now.
    if (!widget.grab().save(path)) std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
}

void ScreenshotScript::WaitForGo(int triesLeft) {
    if (QFileInfo::exists(prefix_ + QStringLiteral(".suspend"))) {
        if (auto* suspend = window_.findChild<QAction*>(QStringLiteral("mnuSuspend"))) {
            suspend->trigger();
        }
        return;
    }
    if (!QFileInfo::exists(prefix_ + QStringLiteral(".go")) && triesLeft > 0) {
        QTimer::singleShot(100, this, [this, triesLeft] { WaitForGo(triesLeft - 1); });
        return;
    }
    if (auto* button = window_.findChild<QPushButton*>(QStringLiteral("cmdOnOff"))) {
        button->click();
    }
    QTimer::singleShot(500, this, [this] {
        Save(window_, QStringLiteral("-stopped.png"));
        ShowADiff();
    });
}

void ScreenshotScript::ShowADiff() {
    const QString updated = FromCp932(T().kindUpdated);
    const QAbstractItemModel* rows = window_.StatusList()->model();
    frmDiff* diff = nullptr;
    for (int row = 0; row < rows->rowCount() && diff == nullptr; ++row) {
        if (rows->index(row, 0).data().toString().startsWith(updated)) {
            window_.StatusList()->setCurrentIndex(rows->index(row, 0));
            diff = window_.ShowRowChange(row);
        }
    }
    if (diff == nullptr) {
        window_.close();
        return;
    }
    QTimer::singleShot(500, this, [this, diff = QPointer<frmDiff>(diff)] {
        if (diff) {
            Save(*diff, QStringLiteral("-diff.png"));
            diff->close();
        }
        window_.close();
    });
}

}  // namespace tolmi
