/*
 * Drives the main window through a series of pictures, using single-shot timers so that the event
 * loop can run and paint between steps. The constructor reads the environment and either does
 * nothing, schedules the comparison, or starts the chain from the first picture through WaitForGo,
 * ShowADiff and ShowRegistry. prefix_ is shared by the steps: it names both the pictures written
 * and the signal files polled. The script is the timers' context object, so none of them fires
 * after it is destroyed.
 */
#include "ui/ScreenshotScript.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QPalette>
#include <QFileInfo>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "monitor/Texts.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "ui/KeptRunItems.h"
#include "ui/frmCompare.h"
#include "ui/frmDiff.h"
#include "ui/frmTolmi.h"

namespace tolmi {

ScreenshotScript::ScreenshotScript(frmTolmi& window) : QObject(&window), window_(window) {
    const char* prefix = std::getenv("TOLMI_SCREENSHOT");
    if (prefix == nullptr || *prefix == '\0') return;
    prefix_ = QString::fromLocal8Bit(prefix);
    // The dark theme of the README's picture: Fusion with a dark palette, as a desktop's
    // dark theme gives it.
    if (const char* theme = std::getenv("TOLMI_SCREENSHOT_THEME");
        theme != nullptr && std::string_view(theme) == "dark") {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
        dark.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Button, QColor(0x45, 0x45, 0x45));
        dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::ToolTipBase, QColor(0x23, 0x23, 0x23));
        dark.setColor(QPalette::ToolTipText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        dark.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
        // setColor without a group sets the colour for every group, so the Disabled colours must
        // come after the general ones or they would be overwritten.
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
        dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
        dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        QApplication::setPalette(dark);
    }
    if (const char* compare = std::getenv("TOLMI_SCREENSHOT_COMPARE");
        compare != nullptr && std::string_view(compare) == "1") {
        QTimer::singleShot(1000, this, [this] { ShowAComparison(); });
        return;
    }
    QTimer::singleShot(1000, this, [this] {
        Save(window_, QStringLiteral("-running.png"));
        // 600 tries at 100 ms each make a wait of about a minute.
        WaitForGo(600);
    });
}

void ScreenshotScript::Save(QWidget& widget, const QString& suffix) {
    // The main window is refreshed even when `widget` is another window.
    window_.Refresh();
    const QString path = prefix_ + suffix;
    // The whole window with its menu bar, as painted now.
    if (!widget.grab().save(path)) std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
}

void ScreenshotScript::WaitForGo(int triesLeft) {
    // Tested before .go, so suspending wins when both files exist.
    if (QFileInfo::exists(prefix_ + QStringLiteral(".suspend"))) {
        if (auto* suspend = window_.findChild<QAction*>(QStringLiteral("mnuSuspend"))) {
            suspend->trigger();
        }
        return;
    }
    // When the tries run out, the script goes on as if .go had appeared, so it can't wait for
    // ever.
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
    // Rows are recognised by their displayed text, so the word is taken from the same language
    // table that T() gives now.
    const QString updated = FromCp932(T().kindUpdated);
    const QAbstractItemModel* rows = window_.StatusList()->model();
    frmDiff* diff = nullptr;
    for (int row = 0; row < rows->rowCount() && diff == nullptr; ++row) {
        if (rows->index(row, 0).data().toString().startsWith(updated)) {
            window_.StatusList()->setCurrentIndex(rows->index(row, 0));
            // A null result leaves the loop running, so the next updated row is tried.
            diff = window_.ShowRowChange(row);
        }
    }
    if (diff == nullptr) {
        ShowRegistry();
        return;
    }
    // The window may be gone before the timer fires; QPointer is then null, the picture is skipped
    // and the chain still goes on to ShowRegistry.
    QTimer::singleShot(500, this, [this, diff = QPointer<frmDiff>(diff)] {
        if (diff) {
            Save(*diff, QStringLiteral("-diff.png"));
            diff->close();
        }
        ShowRegistry();
    });
}

void ScreenshotScript::ShowRegistry() {
    auto* registry = window_.findChild<QAction*>(QStringLiteral("mnuRegistry"));
    if (registry == nullptr || !registry->isEnabled()) {
        window_.close();
        return;
    }
    // The window is modal: it is saved and closed from its own event loop.
    QTimer::singleShot(500, this, [this] {
        if (auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            Save(*shown, QStringLiteral("-registry.png"));
            shown->reject();
        }
    });
    registry->trigger();
    window_.close();
}

void ScreenshotScript::ShowAComparison() {
    auto* items = window_.findChild<KeptRunItems*>();
    // Null either when the items object isn't found or when it opens no comparison; both end with
    // the message and a closed window.
    frmCompare* compare = items ? items->CompareNewestRuns() : nullptr;
    if (compare == nullptr) {
        std::fprintf(stderr, "no two runs to compare\n");
        window_.close();
        return;
    }
    QTimer::singleShot(500, this, [this, compare = QPointer<frmCompare>(compare)] {
        if (compare) {
            Save(*compare, QStringLiteral("-compare.png"));
            compare->close();
        }
        window_.close();
    });
}

}  // namespace tolmi
