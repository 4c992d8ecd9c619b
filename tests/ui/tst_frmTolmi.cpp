// The main window driven through its real widgets, on real temporary directories mapped
// through a drive table. Message boxes are the real ones, answered from a timer.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "app/MainWindowModel.h"
#include "app/WindowView.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/TimeText.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtEventYield.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtMousePointer.h"
#include "platform/scripted/HeldDurability.h"
#include "platform/scripted/Scripted.h"
#include "store/RunStore.h"
#include "store/StoreServices.h"
#include "tests/TempDir.h"
#include "ui/PictureBox.h"
#include "ui/Pictures.h"
#include "ui/StatusRowDelegate.h"
#include "ui/DiffLineModel.h"
#include "ui/frmDiff.h"
#include "ui/frmTolmi.h"
#include "tests/ui/WindowRig.h"
#include "tests/ui/WidgetText.h"

using namespace tolmi;
using tolmi::testing::BoxAnswerer;
using tolmi::testing::TempDir;
using tolmi::testing::WindowRig;
using tolmi::testing::WindowRigOptions;
using tolmi::testing::widgets::J;

namespace {

QString U(const std::string& cp932) {
    return QString::fromStdString(text::ToUtf8(cp932));
}

// The program on a drive C: in a temporary directory, installed in C:\TOLMI.
struct Rig : WindowRig<QtMessageBox, QtClipboard, scripted::HeldDurability> {
    // The run store belongs to the first copy, as in the program.
    explicit Rig(int instanceCount = 1, const std::string& settings = "")
        : WindowRig(WindowRigOptions().WithStore(instanceCount == 1)) {
        if (!settings.empty()) dir.File("c/TOLMI/tolmi.ini", settings);
        model.paths.instanceCount = instanceCount;
    }

    void ClickRow(int row) {
        QModelIndex index = List()->model()->index(row, 0);
        List()->scrollTo(index);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                          List()->visualRect(index).center());
    }

    // The diff windows that are open.
    static QList<frmDiff*> DiffWindows() {
        QList<frmDiff*> open;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<frmDiff*>(w); d && d->isVisible()) open << d;
        }
        return open;
    }
    // The popup menu that is open, after the events that open it have run.
    static QMenu* OpenMenu() {
        QMenu* menu = nullptr;
        for (int i = 0; i < 200 && menu == nullptr; ++i) {
            QTest::qWait(5);
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        }
        return menu;
    }

    // Whether the whole of a row can be brought into view: its item is as wide as its
    // fields (the last one is not cut), and the list scrolls far enough sideways.
    bool WholeRowReachable(int row) const {
        auto* delegate = qobject_cast<StatusRowDelegate*>(List()->itemDelegate());
        const QModelIndex index = List()->model()->index(row, 0);
        const int width = delegate->RowWidth(index.data().toString(), List()->font());
        const QScrollBar* bar = List()->horizontalScrollBar();
        const int reach = List()->viewport()->width() + (bar->isVisible() ? bar->maximum() : 0);
        return List()->visualRect(index).width() >= width && reach >= width;
    }
    int RowWidth(int row) const {
        auto* delegate = qobject_cast<StatusRowDelegate*>(List()->itemDelegate());
        return delegate->RowWidth(List()->model()->index(row, 0).data().toString(), List()->font());
    }
};

// Calls `seen` at each event of one type that reaches one widget, while it lives.
class EventWatcher final : public QObject {
  public:
    EventWatcher(QObject* watched, QEvent::Type type, std::function<void()> seen)
        : watched_(watched), type_(type), seen_(std::move(seen)) {
        QApplication::instance()->installEventFilter(this);
    }
    ~EventWatcher() override { QApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == watched_ && event->type() == type_) seen_();
        return false;
    }

  private:
    QObject* watched_;
    QEvent::Type type_;
    std::function<void()> seen_;
};

const QString kRunning = J("トルミ - ");

// Notes, while on, every paint of the message label (with what it showed) and every key
// press that reached a widget.
class PaintAndInputSpy final : public QObject {
  public:
    explicit PaintAndInputSpy(QLabel* message) : message_(message) {
        QApplication::instance()->installEventFilter(this);
    }
    ~PaintAndInputSpy() override { QApplication::instance()->removeEventFilter(this); }

    bool on = false;
    QStringList painted;  // the label's text at each paint
    bool listShownAtEveryPaint = true;
    bool hourglassAtEveryPaint = true;
    QListView* list = nullptr;
    int keys = 0;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!on) return false;
        if (event->type() == QEvent::Paint && watched == message_) {
            painted << message_->text();
            if (list && !list->isVisible()) listShownAtEveryPaint = false;
            const QCursor* cursor = QGuiApplication::overrideCursor();
            if (!cursor || cursor->shape() != Qt::WaitCursor) hourglassAtEveryPaint = false;
        }
        if (event->type() == QEvent::KeyPress) ++keys;
        return false;
    }

  private:
    QLabel* message_;
};

}  // namespace

class TestFrmTolmi : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        QCoreApplication::processEvents();
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(),
                             QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return w->isVisible(); }));
    }

    // A tree run's excludes: the status line counts what they took out, and the menu item
    // lists each file and each directory never read with the rule that removed it.
    void excludedFilesAreCountedAndListed() {
        Rig rig;
        rig.dir.File("c/W/a.ini", "a");
        rig.dir.File("c/W/b.log", "b");
        rig.dir.File("c/W/sub/c.log", "c");
        rig.dir.File("c/W/cache/d.ini", "d");
        rig.Load();
        rig.Type(QString("c:\\w\\**\\*;!*.log;!cache\\"));
        rig.Press();
        QTRY_VERIFY(!rig.model.session.idle);
        auto* status = rig.Get<QLabel>("lblStatus");
        QVERIFY2(status->text().contains(J("除外したファイル: 2 件、読まなかったディレクトリ: 1 件")),
                 qPrintable(status->text()));
        QAction* item = rig.Action("mnuExcluded");
        QVERIFY(item->isEnabled());

        QStringList listed;
        QString title;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = nullptr;
            for (int i = 0; i < 200 && dialog == nullptr; ++i) {
                QTest::qWait(5);
                dialog = QApplication::activeModalWidget();
            }
            if (dialog == nullptr) return;
            title = dialog->windowTitle();
            auto* list = dialog->findChild<QTreeWidget*>("lstExcluded");
            for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
                listed << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
            }
            if (auto* close = dialog->findChild<QPushButton*>("cmdClose")) close->click();
        });
        item->trigger();
        QCOMPARE(title, J("除外したファイル"));
        QCOMPARE(listed, (QStringList{J("b.log|パターン: !*.log"), J("cache\\|パターン: !cache\\"),
                                      J("sub\\c.log|パターン: !*.log")}));
        rig.Press();
        QTRY_VERIFY(rig.model.session.idle);
    }

    // The tag of a Wine registry file rewritten only in its stamps stands with the row's
    // tool tip and its description for screen readers, never in its text.
    void wineStampsTagIsShownBesideTheRowOnly() {
        Rig rig;
        rig.dir.File("c/P/user.reg", "a");
        rig.dir.File("c/P/system.reg", "b");
        rig.Load();
        rig.Type(QString("c:\\p\\*.reg;x\\**\\*.ini"));
        rig.dir.Dir("c/P/x");
        rig.Press();
        QTRY_VERIFY(!rig.model.session.idle);
        rig.model.session.wineStampRows = {1};
        QAbstractItemModel* rows = rig.List()->model();
        QCOMPARE(rows->rowCount(), 2);
        const QString text = rows->index(1, 0).data().toString();
        QVERIFY(!text.contains(J("Wine が起動するたびに変わる")));
        QCOMPARE(rows->index(1, 0).data(Qt::ToolTipRole).toString(),
                 text + "\n" + J("Wine が起動するたびに変わる"));
        QCOMPARE(rows->index(1, 0).data(Qt::AccessibleDescriptionRole).toString(),
                 J("Wine が起動するたびに変わる"));
        QCOMPARE(rows->index(0, 0).data(Qt::ToolTipRole).toString(),
                 rows->index(0, 0).data().toString());
        rig.Press();
        QTRY_VERIFY(rig.model.session.idle);
    }

    void windowFollowsTheDesign() {
        Rig rig;
        rig.Load();
        frmTolmi& w = *rig.window;
        QCOMPARE(w.objectName(), QString("frmTolmi"));
        QCOMPARE(w.windowTitle(), J("トルミ"));
        // The design's client area between the menu bar and the status line, the window's
        // smallest size; it can grow and be maximised.
        QCOMPARE(w.centralWidget()->size(), QSize(329, 256));
        QCOMPARE(w.centralWidget()->minimumSize(), QSize(329, 256));
        QVERIFY(w.minimumSize() != w.maximumSize());
        QCOMPARE(w.height(), 256 + w.menuBar()->height() + w.statusBar()->height());
        QCOMPARE(w.statusBar()->geometry().top(), w.centralWidget()->geometry().bottom() + 1);
        QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);

        struct Control {
            const char* name;
            QRect px;
        } controls[] = {
            {"lblFile", {8, 8, 89, 18}},      {"cboSchDir", {104, 8, 217, 26}},
            {"cmdOnOff", {8, 216, 81, 33}},   {"cmdDel", {240, 216, 81, 33}},
            {"lstStatus", {8, 40, 313, 164}}, {"lblMessage", {8, 48, 313, 25}},
            {"imgOnOff", {152, 216, 33, 33}},
        };
        for (const auto& c : controls) {
            QCOMPARE(rig.Get<QWidget>(c.name)->geometry(), c.px);
        }
        QCOMPARE(rig.Get<QLabel>("lblFile")->text(), J("ファイル(&F):"));
        QCOMPARE(rig.OnOff()->text(), J("監視(&W)"));
        QCOMPARE(rig.Del()->text(), J("削除(&D)"));
        QVERIFY(!rig.OnOff()->isEnabled());
        QVERIFY(!rig.Del()->isEnabled());
        QVERIFY(rig.List()->isVisible());
        QVERIFY(!rig.Message()->isVisible());
        QVERIFY(rig.Combo()->lineEdit()->hasFocus());
        QCOMPARE(rig.Combo()->currentText(), QString());
        QCOMPARE(rig.Combo()->count(), 1);
        QCOMPARE(rig.Combo()->itemText(0), QString("c:\\windows\\*.ini"));
        QCOMPARE(rig.List()->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(rig.List()->uniformItemSizes());
        auto* delegate = qobject_cast<StatusRowDelegate*>(rig.List()->itemDelegate());
        QVERIFY(delegate);
        QCOMPARE(delegate->TabStops(), (std::vector<int>{20, 84}));

        // Menus in their order, separators between the groups, Ctrl+C on the copy.
        QStringList names;
        for (QAction* a : w.menuBar()->actions()) {
            for (QAction* item : a->menu()->actions())
                names << (item->isSeparator() ? QString("-") : item->objectName());
        }
        QCOMPARE(names, (QStringList{"mnuIcon",
                                     "mnuLog",
                                     "-",
                                     "mnuClip",
                                     "-",
                                     "mnuBkupConfig",
                                     "mnuBkupAutoexec",
                                     "mnuBkupWinIni",
                                     "mnuBkupSystemIni",
                                     "-",
                                     "mnuEditor",
                                     "mnuLanguage",
                                     "-",
                                     "mnuKeepCopies",
                                     "mnuCompareContent",
                                     "mnuWatchRegistry",
                                     "mnuRegistry",
                                     "mnuUndoAll",
                                     "-",
                                     "mnuExcluded",
                                     "mnuRunInstaller",
                                     "mnuCalibrate",
                                     "-",
                                     "mnuHistory",
                                     "mnuExport",
                                     "mnuSystemHistory",
                                     "-",
                                     "mnuSuspend",
                                     "mnuContents",
                                     "-",
                                     "mnuVerInfo"}));
        QCOMPARE(rig.Action("mnuClip")->shortcut(), QKeySequence("Ctrl+C"));
        QVERIFY(!rig.Action("mnuClip")->isEnabled());
        QCOMPARE(rig.Action("mnuBkupConfig")->text(), J("config.sys の退避(&C)"));
        QCOMPARE(rig.Action("mnuEditor")->text(), J("エディタの設定(&E)..."));
        // The run store's items: copies kept unless switched off, the rest off or greyed.
        QCOMPARE(rig.Action("mnuKeepCopies")->text(), J("変更内容を保存(&K)"));
        QVERIFY(rig.Action("mnuKeepCopies")->isCheckable() &&
                rig.Action("mnuKeepCopies")->isChecked());
        QCOMPARE(rig.Action("mnuCompareContent")->text(), J("内容も比較(&T)"));
        QVERIFY(rig.Action("mnuCompareContent")->isCheckable() &&
                !rig.Action("mnuCompareContent")->isChecked());
        QCOMPARE(rig.Action("mnuUndoAll")->text(), J("すべて元に戻す(&R)..."));
        QVERIFY(!rig.Action("mnuUndoAll")->isEnabled());
        QCOMPARE(rig.Action("mnuSuspend")->text(), J("監視を保留して終了(&Q)"));
        QVERIFY(!rig.Action("mnuSuspend")->isEnabled());
        QCOMPARE(rig.Action("mnuExcluded")->text(), J("除外したファイルを表示(&V)..."));
        QVERIFY(!rig.Action("mnuExcluded")->isEnabled());
        QCOMPARE(rig.Action("mnuCalibrate")->text(), J("較正(&M)..."));
        QVERIFY(!rig.Action("mnuCalibrate")->isEnabled());

        // The idle picture in the window and as its icon.
        QImage shownPicture = rig.Get<QLabel>("imgOnOff")->pixmap().toImage();
        QCOMPARE(shownPicture, PicturePixmap(Picture::Idle).toImage());
        QVERIFY(PicturePixmap(Picture::Idle).toImage() !=
                PicturePixmap(Picture::Monitoring).toImage());
    }

    // The window grows: the list takes what the client area gains, the fields above and
    // below it widen, and the buttons keep their places relative to the bottom edge (and
    // the delete button to the right one). A size the user changed is kept in keys of its
    // own, written only then, and the window opens at it again; maximised, the list fills
    // the screen and no size is written.
    void windowGrowsAndKeepsAChangedSize() {
        {
            Rig rig;
            rig.Load();
            rig.window->close();
            QVERIFY(!QString::fromStdString(rig.Settings()).contains("Client"));
        }
        std::string kept;
        {
            Rig rig;
            rig.Load();
            frmTolmi& w = *rig.window;
            QWidget* client = w.centralWidget();
            const QRect list = rig.List()->geometry();
            const QRect del = rig.Del()->geometry();
            const QRect onOff = rig.OnOff()->geometry();
            const QRect picture = rig.Get<QWidget>("imgOnOff")->geometry();
            const QRect combo = rig.Combo()->geometry();
            const int fromBottom = client->height() - onOff.top();
            w.resize(w.width() + 100, w.height() + 80);
            QTRY_COMPARE(client->size(), QSize(329 + 100, 256 + 80));
            QCOMPARE(rig.List()->geometry(), list.adjusted(0, 0, 100, 80));
            QCOMPARE(rig.Combo()->geometry(), combo.adjusted(0, 0, 100, 0));
            QCOMPARE(rig.Get<QWidget>("lblFile")->geometry(), QRect(8, 8, 89, 18));
            QCOMPARE(rig.OnOff()->geometry(), onOff.translated(0, 80));
            QCOMPARE(client->height() - rig.OnOff()->geometry().top(), fromBottom);
            QCOMPARE(rig.Del()->geometry(), del.translated(100, 80));
            QCOMPARE(rig.Get<QWidget>("imgOnOff")->geometry(), picture.translated(50, 80));
            // Never below the design's size.
            w.resize(100, 100);
            QTRY_COMPARE(client->size(), QSize(329, 256));
            w.resize(w.width() + 100, w.height() + 80);
            QTRY_COMPARE(client->size(), QSize(429, 336));
            w.close();
            kept = rig.Settings();
            QVERIFY2(QString::fromStdString(kept).contains("ClientWidth=6435\r\nClientHeight=5040"),
                     kept.c_str());
        }
        {
            Rig rig(1, kept);
            rig.Load();
            QCOMPARE(rig.window->centralWidget()->size(), QSize(429, 336));
            QCOMPARE(rig.List()->size(), QSize(313 + 100, 164 + 80));
            rig.window->showMaximized();
            QTRY_VERIFY(rig.window->isMaximized());
            QTRY_VERIFY(rig.List()->width() > 413);
            rig.window->close();
            QVERIFY(QString::fromStdString(rig.Settings()).contains("ClientWidth=6435\r\n"));
        }
    }

    // F1 opens the help's contents as the help menu does; Ctrl+Q closes the window as its
    // close button does: the running run is stopped and logged, the settings saved.
    void keysOpenTheHelpAndCloseTheWindow() {
        Rig rig(1, "[Tolmi]\r\nSaveLog=1\r\n");
        rig.dir.File("c/DATA/a.txt");
        rig.Load();
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        QTest::keyClick(rig.window.get(), Qt::Key_F1);
        QCOMPARE(rig.help.calls,
                 (std::vector<std::pair<int, unsigned long>>{{HelpViewer::HELP_INDEX, 0}}));
        rig.Type("c:\\data\\*.txt");
        rig.Press();
        QCOMPARE(rig.OnOff()->text(), J("中止(&P)"));
        rig.dir.File("c/DATA/b.txt");
        QTest::keyClick(rig.Combo(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!rig.window->isVisible());
        QVERIFY(rig.model.session.idle);
        const std::string log = TempDir::Read(rig.dir / "c/TOLMI/TOLMILOG.TXT");
        QVERIFY2(log.find("b.txt") != std::string::npos, log.c_str());
        QVERIFY(QString::fromStdString(rig.Settings()).contains("SaveLog=1"));
        QCOMPARE(rig.help.calls.back(),
                 (std::pair<int, unsigned long>{HelpViewer::HELP_QUIT, 0}));
    }

    // A pattern that finds nothing keeps its message, and the window tells where it looked
    // on this host, in the status line and as the message's tool tip, with a link to the
    // help's first steps; the next run that finds files takes the hint away.
    void firstUseHintTellsWhereThePatternLooked() {
        Rig rig;
        rig.dir.Dir("c/EMPTY");
        rig.Load();
        QLabel* status = rig.Get<QLabel>("lblStatus");
        QVERIFY(rig.window->statusBar()->isVisible());
        QCOMPARE(status->text(), QString());
        rig.Type("c:\\empty\\*.txt");
        rig.Press();
        QVERIFY(rig.Message()->isVisible());
        QCOMPARE(rig.Message()->text(), J("ファイルが見つかりません"));
        const QString where = QString::fromStdString(rig.dir / "c/EMPTY");
        QVERIFY2(rig.Message()->toolTip().endsWith(where), qPrintable(rig.Message()->toolTip()));
        QVERIFY(rig.Message()->toolTip().startsWith(J("探した場所")));
        QVERIFY2(status->text().contains(where.toHtmlEscaped()), qPrintable(status->text()));
        QVERIFY(status->text().contains(J(">初めて使うとき</a>")));
        emit status->linkActivated(QStringLiteral("topic:2"));
        QCOMPARE(rig.help.calls.back(),
                 (std::pair<int, unsigned long>{HelpViewer::HELP_CONTEXT, 2}));

        rig.dir.File("c/EMPTY/a.txt");
        rig.Press();
        QVERIFY(!rig.Message()->isVisible());
        QCOMPARE(status->text(), QString());
        QCOMPARE(rig.Message()->toolTip(), QString());
    }

    // The list's context menu as a screen reader meets it (Qt tells the platform's bridge of
    // a popup menu as it opens): named, its items named and leading back to it, and opened
    // from the keyboard on its first item, which the reader then reads out.
    void rowMenuIsToldToScreenReaders() {
        Rig rig;
        ReportWithEveryKind(rig);
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        rig.List()->setFocus(Qt::TabFocusReason);
        rig.List()->setCurrentIndex(rig.List()->model()->index(rig.RowStarting(J("更新")), 0));

        QString name, parent, active;
        QStringList items;
        QAccessible::Role role = QAccessible::NoRole;
        QTimer::singleShot(0, [&] {
            QMenu* menu = Rig::OpenMenu();
            if (menu == nullptr) return;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(menu);
            role = a->role();
            name = a->text(QAccessible::Name);
            // Each item leads back to the menu, so a reader walks it whole.
            parent = a->childCount() > 0 && a->child(0)->parent()->object() == menu
                         ? menu->objectName()
                         : QString();
            for (int i = 0; i < a->childCount(); ++i) items << a->child(i)->text(QAccessible::Name);
            active = menu->activeAction() ? menu->activeAction()->objectName() : QString();
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        QTest::keyClick(rig.List(), Qt::Key_F10, Qt::ShiftModifier);
        QTest::qWait(20);

        QCOMPARE(role, QAccessible::PopupMenu);
        QCOMPARE(name, J("行の操作"));
        QCOMPARE(parent, QString("mnuRow"));
        QCOMPARE(items, (QStringList{J("変更内容の表示(V)..."), J("元に戻す(U)..."), J("削除(D)..."),
                                     J("内容の表示(O)...")}));
        QCOMPARE(active, QString("mnuRowShowDiff"));
    }

    // Pictures drawn for the screen's pixel ratio: at 2 the 64 x 64 drawing, not the 32 x 32
    // pixels doubled; at 1.5 a drawing of its own; at 1 the 16-colour picture. The window
    // shows the one for its own ratio.
    void picturesAreDrawnForThePixelRatio() {
        for (Picture p : {Picture::Idle, Picture::Monitoring}) {
            const QPixmap one = PicturePixmap(p, 1);
            QCOMPARE(one.size(), QSize(32, 32));
            QCOMPARE(one.toImage().convertToFormat(QImage::Format_ARGB32),
                     PictureAtSize(p, 32).convertToFormat(QImage::Format_ARGB32));
            for (qreal ratio : {1.5, 2.0}) {
                const QPixmap sharp = PicturePixmap(p, ratio);
                const int size = qRound(32 * ratio);
                QCOMPARE(sharp.size(), QSize(size, size));
                QCOMPARE(sharp.devicePixelRatio(), size / 32.0);
                QCOMPARE(sharp.deviceIndependentSize(), QSizeF(32, 32));
                QImage drawn = sharp.toImage().convertToFormat(QImage::Format_ARGB32);
                drawn.setDevicePixelRatio(1);
                QCOMPARE(drawn, PictureAtSize(p, size).convertToFormat(QImage::Format_ARGB32));
                const QImage doubled = one.toImage()
                                           .scaled(size, size, Qt::IgnoreAspectRatio,
                                                   Qt::FastTransformation)
                                           .convertToFormat(QImage::Format_ARGB32);
                int differing = 0;
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x)
                        differing += drawn.pixel(x, y) != doubled.pixel(x, y);
                // The smooth outline alone differs on a good share of the picture.
                QVERIFY2(differing > size * size / 10, qPrintable(QString::number(differing)));
            }
        }
        Rig rig;
        rig.Load();
        const QPixmap shown = rig.Get<QLabel>("imgOnOff")->pixmap();
        QCOMPARE(shown.devicePixelRatio(), rig.window->devicePixelRatioF());
        QCOMPARE(shown.deviceIndependentSize(), QSizeF(32, 32));
    }

    void picturesAre32By32InSixteenColours() {
        for (Picture p : {Picture::Idle, Picture::Monitoring}) {
            QImage image = PictureImage(p);
            QCOMPARE(image.size(), QSize(32, 32));
            QCOMPARE(image.format(), QImage::Format_Indexed8);
            QCOMPARE(image.colorCount(), 16);
        }
    }

    // What a screen reader is told, read through Qt's accessibility interface: every
    // control by its caption without the access-key marker, the list and the pictures by
    // what they are and the state they show, following a run.
    void accessibleNamesAreTheCaptionsAndTheState() {
        Rig rig;
        rig.dir.File("c/DATA/a.txt");
        rig.Load();
        auto said = [&](const char* name, QAccessible::Text what = QAccessible::Name) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(rig.Get<QWidget>(name));
            return a ? a->text(what) : QString("<none>");
        };
        const struct {
            const char* control;
            QString name;
        } controls[] = {
            {"lblFile", J("ファイル(F):")},     {"cboSchDir", J("ファイル(F):")},
            {"cmdOnOff", J("監視(W)")},         {"cmdDel", J("削除(D)")},
            {"lstStatus", J("ファイルの一覧")}, {"imgOnOff", J("監視の状態")},
        };
        for (const auto& c : controls) QCOMPARE(said(c.control), c.name);
        QCOMPARE(said("cmdOnOff", QAccessible::Accelerator), QString("Alt+W"));
        QVERIFY(said("imgOnOff", QAccessible::Description).startsWith(J("監視していません")));
        // The client area shows a screen reader every control but the two hidden picture
        // holders, which hold what imgOnOff shows and are never seen.
        QAccessibleInterface* client =
            QAccessible::queryAccessibleInterface(rig.window->centralWidget());
        QStringList reached;
        for (int i = 0; i < client->childCount(); ++i) {
            QAccessibleInterface* child = client->child(i);
            reached << child->object()->objectName();
            QCOMPARE(client->indexOfChild(child), i);
        }
        reached.sort();
        QCOMPARE(reached, (QStringList{"cboSchDir", "cmdDel", "cmdOnOff", "imgOnOff", "lblFile",
                                       "lblMessage", "lstStatus"}));
        QVERIFY(rig.Get<QLabel>("imgOn")->isHidden() && rig.Get<QLabel>("imgOff")->isHidden());
        QVERIFY(!said("lstStatus", QAccessible::Description).isEmpty());

        rig.Type("c:\\data\\*.txt");
        rig.Press();
        QCOMPARE(said("cmdOnOff"), J("中止(P)"));
        QVERIFY(said("imgOnOff", QAccessible::Description).startsWith(J("監視中です")));
        rig.dir.File("c/DATA/b.txt");
        rig.Press();
        QCOMPARE(said("cmdOnOff"), J("開始(S)"));
        QVERIFY(said("imgOnOff", QAccessible::Description).startsWith(J("監視していません")));
        std::filesystem::remove(rig.dir / "c/DATA/a.txt");
        std::filesystem::remove(rig.dir / "c/DATA/b.txt");
        rig.Press();
        QCOMPARE(said("lblMessage"), J("ファイルが見つかりません"));

        // Every menu and menu item, as the menu bar presents them.
        QStringList names, expected;
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(rig.window->menuBar());
        const QList<QAction*> menus = rig.window->menuBar()->actions();
        for (int m = 0; m < menus.size(); ++m) {
            names << bar->child(m)->text(QAccessible::Name);
            expected << menus[m]->text().remove('&');
            QMenu* menu = menus[m]->menu();
            QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
            for (int i = 0; i < items->childCount(); ++i) {
                if (menu->actions().at(i)->isSeparator()) continue;
                names << items->child(i)->text(QAccessible::Name);
                expected << menu->actions().at(i)->text().remove('&');
            }
        }
        QCOMPARE(names.size(), 25);  // three menus, twenty-two items
        QCOMPARE(names, expected);
        QVERIFY(names.contains(J("監視中はアイコン(I)")) && names.contains(J("目次(C)")));
    }

    void startButtonFollowsThePatternText() {
        Rig rig;
        rig.Load();
        rig.Type("   ");
        QVERIFY(!rig.OnOff()->isEnabled());
        rig.Type("a");
        QVERIFY(rig.OnOff()->isEnabled());
        QTest::keyClick(rig.Combo()->lineEdit(), Qt::Key_Backspace);
        QVERIFY(!rig.OnOff()->isEnabled());
        // Choosing an entry of the drop-down list.
        rig.Combo()->setFocus();
        QTest::keyClick(rig.Combo(), Qt::Key_Down);
        QCOMPARE(rig.Combo()->currentText(), QString("c:\\windows\\*.ini"));
        QVERIFY(rig.OnOff()->isEnabled());
    }

    void focusIntoThePatternSelectsItAll() {
        Rig rig;
        rig.Load();
        rig.Type("c:\\x\\*.*");
        rig.OnOff()->setFocus();
        QTest::keyClick(rig.window.get(), Qt::Key_F, Qt::AltModifier);
        QVERIFY(rig.Combo()->lineEdit()->hasFocus());
        QCOMPARE(rig.Combo()->lineEdit()->selectedText(), QString("c:\\x\\*.*"));

        rig.List()->setFocus();
        QTest::keyClick(rig.List(), Qt::Key_Tab);
        QVERIFY(rig.Combo()->lineEdit()->hasFocus());
        QCOMPARE(rig.Combo()->lineEdit()->selectedText(), QString("c:\\x\\*.*"));
        QTest::keyClicks(rig.Combo()->lineEdit(), "y");
        QCOMPARE(rig.Combo()->currentText(), QString("y"));
    }

    // After the first stop the button reads 開始(&S); the old Alt+W is then no access key
    // at all and must not end up as a "w" in the pattern.
    void altWithoutAnAccessKeyTypesNothing() {
        Rig rig;
        rig.dir.File("c/DATA/a.txt");
        rig.Load();
        rig.Type("c:\\data\\*.txt");
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        // An access key clicks its button a moment later, as a mouse click would look.
        QTest::keyClick(rig.window.get(), Qt::Key_W, Qt::AltModifier);
        QTRY_COMPARE(rig.OnOff()->text(), J("中止(&P)"));
        QTest::keyClick(rig.window.get(), Qt::Key_P, Qt::AltModifier);
        QTRY_COMPARE(rig.OnOff()->text(), J("開始(&S)"));

        rig.Combo()->lineEdit()->setFocus();
        rig.Combo()->lineEdit()->end(false);
        QTest::keyClick(rig.Combo()->lineEdit(), Qt::Key_W, Qt::AltModifier);
        QTest::keyClick(rig.Combo()->lineEdit(), Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(rig.Combo()->currentText(), QString("c:\\data\\*.txt"));
        QCOMPARE(rig.OnOff()->text(), J("開始(&S)"));
        // Plain typing still types.
        QTest::keyClicks(rig.Combo()->lineEdit(), "x");
        QCOMPARE(rig.Combo()->currentText(), QString("c:\\data\\*.txtx"));
    }

    void wholeRunListsThenReportsTheChanges() {
        Rig rig;
        rig.dir.File("c/DATA/keep.txt", "k");
        const std::string gone = rig.dir.File("c/DATA/gone.txt", "g");
        const std::string touched = rig.dir.File("c/DATA/touched.txt", "t");
        TempDir::SetTime(touched, 1'600'000'000);
        rig.Load();
        rig.Type("C:\\DATA\\*.TXT  ");
        QVERIFY(rig.OnOff()->isEnabled());
        rig.Press();

        QCOMPARE(rig.window->windowTitle(), kRunning + "c:\\data\\*.txt");
        QCOMPARE(rig.OnOff()->text(), J("中止(&P)"));
        QVERIFY(!rig.Combo()->isEnabled());
        QVERIFY(!rig.Get<QLabel>("lblFile")->isEnabled());
        QCOMPARE(rig.Get<QLabel>("imgOnOff")->pixmap().toImage(),
                 PicturePixmap(Picture::Monitoring).toImage());
        QStringList listing = rig.Rows();
        QCOMPARE(listing.size(), 3);
        QVERIFY(listing[0].startsWith("001)\ttouched.txt\t"));
        QVERIFY(listing[1].startsWith("002)\tkeep.txt\t"));
        QVERIFY(listing[2].startsWith("003)\tgone.txt\t"));
        QCOMPARE(rig.Combo()->count(), 2);
        QCOMPARE(rig.Combo()->itemText(1), QString("c:\\data\\*.txt"));
        QVERIFY(!rig.Action("mnuClip")->isEnabled());

        std::filesystem::remove(gone);
        rig.dir.File("c/DATA/added.txt", "a");
        TempDir::SetTime(touched, 1'600'000'100);
        rig.Press();

        QCOMPARE(rig.window->windowTitle(), J("トルミ"));
        QCOMPARE(rig.OnOff()->text(), J("開始(&S)"));
        QVERIFY(rig.Combo()->isEnabled());
        QCOMPARE(rig.Get<QLabel>("imgOnOff")->pixmap().toImage(),
                 PicturePixmap(Picture::Idle).toImage());
        QStringList report = rig.Rows();
        QCOMPARE(report.size(), 3);
        QVERIFY(report[0].startsWith(J("更新\ttouched.txt\t")));
        QVERIFY(report[1].startsWith(J("削除\tgone.txt\t")));
        QVERIFY(report[2].startsWith(J("追加\tadded.txt\t")));
        QVERIFY(rig.Action("mnuClip")->isEnabled());
        QVERIFY(rig.List()->isVisible());
        QVERIFY2(QGuiApplication::overrideCursor() == nullptr, "the hourglass is gone");

        // A second run on the same pattern adds it to the list only once.
        rig.Press();
        rig.Press();
        QCOMPARE(rig.Combo()->count(), 2);
    }

    void fieldsLineUpAsColumns() {
        StatusRowDelegate d;
        d.SetTabStops({20, 84});
        QFont font = QApplication::font();
        const double unit = StatusRowDelegate::DialogUnit(font);
        QVERIFY(unit > 0);
        QCOMPARE(d.NextStop(0, unit), 20 * unit);
        QCOMPARE(d.NextStop(19.5 * unit, unit), 20 * unit);
        // A field reaching past a stop moves on to the next one.
        QCOMPARE(d.NextStop(20 * unit, unit), 84 * unit);
        QCOMPARE(d.NextStop(90 * unit, unit), (84 + 64) * unit);
    }

    // From row 1000 on the number reaches the first stop, which pushes the name to the
    // second and the time past the list's right edge.
    void longRowNumbersKeepEveryFieldReachable() {
        Rig rig;
        for (int i = 0; i < 1000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "c/DATA/f%07d.txt", i);
            rig.dir.File(name);
        }
        rig.Load();
        rig.Type("c:\\data\\*.txt");
        rig.Press();
        QCOMPARE(rig.Rows().size(), 1000);
        QCOMPARE(rig.Rows().back().section('\t', 0, 0), QString("1000)"));
        QVERIFY2(rig.RowWidth(999) > rig.List()->viewport()->width(), "the row is wider");
        QTRY_VERIFY(rig.List()->horizontalScrollBar()->isVisible());
        QVERIFY(rig.WholeRowReachable(999));
        QVERIFY(rig.WholeRowReachable(0));

        // Scrolled to the far right, the end of the last row's time is in view.
        QScrollBar* bar = rig.List()->horizontalScrollBar();
        rig.List()->scrollToBottom();
        bar->setValue(bar->maximum());
        const QModelIndex last = rig.List()->model()->index(999, 0);
        QTRY_VERIFY(rig.List()->viewport()->rect().contains(rig.List()->visualRect(last).center()));
        QVERIFY(rig.List()->visualRect(last).left() + rig.RowWidth(999) <=
                rig.List()->viewport()->width());
        // The rows themselves are unchanged.
        QVERIFY(rig.Rows().back().startsWith("1000)\tf0000000.txt\t"));

        // The next list of short rows fits again, and the scroll bar goes.
        rig.Press();
        QCOMPARE(rig.Message()->text(), J("変更はありません"));
        rig.dir.File("c/DATA/new.txt");
        rig.Type("c:\\data\\n*.txt");
        rig.Press();
        QCOMPARE(rig.Rows().size(), 1);
        QTRY_VERIFY(!rig.List()->horizontalScrollBar()->isVisible());
        rig.Press();
    }

    // Rows are measured as they are shown: a wide row met while scrolling widens the list.
    void wideRowsMetWhileScrollingAreReachable() {
        Rig rig;
        rig.Load();
        const std::int64_t t = testing::LocalTime(1995, 7, 14, 9, 5, 7);
        for (int n = 99701; n <= 100000; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, "data%07d.txt", n);
            if (n == 99851)
                std::snprintf(name, sizeof name,
                              "a-rather-long-name-of-a-setup-information-file.inf");
            rig.model.session.rows.Append(RowKind::Listing, static_cast<std::size_t>(n), name, t,
                                          rig.dir / (std::string("c/DATA/") + name));
        }
        rig.window->Refresh();
        QTRY_VERIFY(rig.List()->horizontalScrollBar()->isVisible());
        QVERIFY(rig.WholeRowReachable(299));
        QVERIFY(rig.RowWidth(150) > rig.RowWidth(299));

        rig.List()->scrollTo(rig.List()->model()->index(150, 0));
        QTRY_VERIFY(rig.WholeRowReachable(150));
        for (int row : {0, 149, 151, 299}) QVERIFY(rig.WholeRowReachable(row));
    }

    // A snapshot that takes a while: the window is painted again and again with the count of
    // the files read over the list, under the hourglass, and handles no input before the
    // snapshot is complete; its final look is the usual one.
    void longSnapshotKeepsTheWindowPaintedWithoutInput() {
        Rig rig;
        for (int i = 0; i < 1500; ++i) rig.dir.File("c/DATA/f" + std::to_string(i) + ".txt");
        rig.Load();
        rig.Type("c:\\data\\*.txt");
        rig.Press();
        QTRY_COMPARE(rig.Rows().size(), 1500);
        // The start's files reach the disk in the background; on a busy machine the stop
        // below would otherwise wait for them and say so, which is another test's matter.
        rig.store.Wait({});
        // Every look at the clock is a quarter of a second later.
        rig.clock.step = 0.25;
        PaintAndInputSpy spy(rig.Message());
        spy.list = rig.List();
        // A key for the list, waiting when the stop is pressed.
        QCoreApplication::postEvent(rig.List(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
        spy.on = true;
        rig.Press();
        QVERIFY(spy.painted.size() >= 2);
        for (const QString& text : spy.painted) {
            QVERIFY2(text.startsWith(J("ファイルを読み込んでいます: ")), qPrintable(text));
        }
        QCOMPARE(spy.painted.back(), J("ファイルを読み込んでいます: 1500"));
        QVERIFY(spy.listShownAtEveryPaint);
        QVERIFY(spy.hourglassAtEveryPaint);
        QCOMPARE(spy.keys, 0);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

        // The key is handled once the press is over; the stop looks as it always does.
        QTRY_VERIFY(spy.keys > 0);
        QCOMPARE(rig.Message()->text(), J("変更はありません"));
        QVERIFY(rig.Message()->isVisible());
        QVERIFY(!rig.List()->isVisible());
        QCOMPARE(rig.OnOff()->text(), J("開始(&S)"));
    }

    void noMatchAtStartAndAtStop() {
        Rig rig;
        const std::string only = rig.dir.File("c/DATA/only.txt");
        rig.Load();
        rig.Type("c:\\nothing\\*.txt");
        rig.Press();
        QVERIFY(!rig.List()->isVisible());
        QVERIFY(rig.Message()->isVisible());
        QCOMPARE(rig.Message()->text(), J("ファイルが見つかりません"));
        QCOMPARE(rig.OnOff()->text(), J("監視(&W)"));
        QCOMPARE(rig.window->windowTitle(), J("トルミ"));
        QCOMPARE(rig.Combo()->count(), 1);

        rig.Type("c:\\data\\*.txt");
        rig.Press();
        QVERIFY(rig.List()->isVisible());
        QVERIFY(!rig.Message()->isVisible());

        // A file stands where the directory was: nothing is known about its files, the run
        // goes on and a box says why.
        std::filesystem::rename(rig.dir / "c/DATA", rig.dir / "c/ELSEWHERE");
        rig.dir.File("c/DATA", "not a directory");
        {
            BoxAnswerer answerer({QMessageBox::Ok});
            rig.Press();
            QCOMPARE(answerer.seen.size(), 1);
            QVERIFY(answerer.seen[0].contains(J("c:\\data\\*.txt")));
        }
        QCOMPARE(rig.Message()->text(), J("ファイルが見つかりません"));
        QVERIFY(!rig.List()->isVisible());
        QCOMPARE(rig.OnOff()->text(), J("中止(&P)"));
        QVERIFY(!rig.Combo()->isEnabled());

        // Back, and read to its end with no file left: the stop reports the deletion.
        std::filesystem::remove(rig.dir / "c/DATA");
        std::filesystem::rename(rig.dir / "c/ELSEWHERE", rig.dir / "c/DATA");
        std::filesystem::remove(only);
        rig.Press();
        QCOMPARE(rig.OnOff()->text(), J("開始(&S)"));
        QVERIFY(rig.List()->isVisible());
        QStringList report = rig.Rows();
        QCOMPARE(report.size(), 1);
        QVERIFY(report[0].startsWith(J("削除\tonly.txt")));
        QVERIFY(rig.Action("mnuClip")->isEnabled());
    }

    void stopWithoutChangesSaysSo() {
        Rig rig;
        rig.dir.File("c/DATA/a.txt");
        rig.Load();
        rig.Type("c:\\data\\*.txt");
        rig.Press();
        rig.Press();
        QVERIFY(!rig.List()->isVisible());
        QCOMPARE(rig.Message()->text(), J("変更はありません"));
        QVERIFY(rig.Message()->isVisible());
        QVERIFY(!rig.Action("mnuClip")->isEnabled());
    }

    void deletionOkDeletesTheListedFileOnly() {
        Rig rig;
        const std::string twin = rig.dir.File("c/DATA/Setup.ini", "old");
        rig.Load();
        rig.Type("c:\\data\\*.ini");
        rig.Press();
        const std::string added = rig.dir.File("c/DATA/setup.ini", "new");
        rig.Press();

        const int row = rig.RowStarting(J("追加"));
        QVERIFY(row >= 0);
        rig.ClickRow(0 == row ? 1 : 0);
        QVERIFY(!rig.Del()->isEnabled());
        rig.ClickRow(row);
        QVERIFY(rig.Del()->isEnabled());
        const QString before = rig.Rows()[row];

        BoxAnswerer answer({QMessageBox::Ok});
        QTest::mouseClick(rig.Del(), Qt::LeftButton);
        QCOMPARE(answer.seen,
                 QStringList{J("ファイル削除の確認|削除するファイル:\nc:\\data\\setup.ini")});
        QVERIFY(!std::filesystem::exists(added));
        QCOMPARE(QString::fromStdString(TempDir::Read(twin)), QString("old"));
        QCOMPARE(rig.Rows()[row], "*** " + before.mid(2));
        QVERIFY(!rig.Del()->isEnabled());
        rig.ClickRow(row == 0 ? 1 : 0);
        rig.ClickRow(row);
        QVERIFY(!rig.Del()->isEnabled());
    }

    // The delete button follows the selected row and nothing else: not the focus frame
    // that Tab puts on the first row, not a selection that a click below the rows took away.
    void deleteButtonFollowsTheSelectionOnly() {
        Rig rig;
        rig.dir.File("c/DATA/a.txt");
        rig.Load();
        rig.Type("c:\\data\\*.txt");
        rig.Press();
        const std::string added = rig.dir.File("c/DATA/b.txt");
        rig.Press();
        QCOMPARE(rig.Rows().size(), 1);
        QVERIFY(rig.Rows()[0].startsWith(J("追加")));
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));

        rig.OnOff()->setFocus();
        QTest::keyClick(rig.OnOff(), Qt::Key_Tab);
        QVERIFY(rig.List()->hasFocus());
        QCOMPARE(rig.List()->currentIndex().row(), 0);
        QVERIFY(!rig.List()->selectionModel()->hasSelection());
        QVERIFY(!rig.Del()->isEnabled());

        rig.ClickRow(0);
        QVERIFY(rig.Del()->isEnabled());
        const QRect last = rig.List()->visualRect(rig.List()->model()->index(0, 0));
        QTest::mouseClick(rig.List()->viewport(), Qt::LeftButton, {},
                          QPoint(last.center().x(), last.bottom() + 40));
        QVERIFY(!rig.List()->selectionModel()->hasSelection());
        QVERIFY(!rig.Del()->isEnabled());

        BoxAnswerer answer({});
        QTest::keyClick(rig.window.get(), Qt::Key_D, Qt::AltModifier);
        QTest::qWait(50);
        QCOMPARE(answer.seen.size(), 0);
        QVERIFY(std::filesystem::exists(added));
    }

    void deletionCancelOrEscapeChangesNothing() {
        for (auto button : {QMessageBox::Cancel, QMessageBox::Escape}) {
            Rig rig;
            rig.dir.File("c/DATA/a.txt");
            rig.Load();
            rig.Type("c:\\data\\*.txt");
            rig.Press();
            const std::string added = rig.dir.File("c/DATA/b.txt");
            rig.Press();
            const int row = rig.RowStarting(J("追加"));
            rig.ClickRow(row);
            const QStringList rows = rig.Rows();

            if (button == QMessageBox::Cancel) {
                BoxAnswerer answer({QMessageBox::Cancel});
                QTest::mouseClick(rig.Del(), Qt::LeftButton);
                QCOMPARE(answer.seen.size(), 1);
            } else {
                // Esc, and Enter on the default button, both mean Cancel.
                for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
                    QTimer::singleShot(50, [key] {
                        QWidget* box = QApplication::activeModalWidget();
                        QVERIFY(box);
                        QTest::keyClick(box, key);
                    });
                    QTest::mouseClick(rig.Del(), Qt::LeftButton);
                }
            }
            QVERIFY(std::filesystem::exists(added));
            QCOMPARE(rig.Rows(), rows);
            QVERIFY(rig.Del()->isEnabled());
        }
    }

    void failedDeletionKeepsRowAndButtonAndSaysWhy() {
        Rig rig;
        rig.dir.File("c/DATA/sub/x.txt");
        rig.Load();
        rig.Type("c:\\data\\sub\\*.txt");
        rig.Press();
        rig.dir.File("c/DATA/sub/y.txt");
        rig.Press();
        const int row = rig.RowStarting(J("追加"));
        QVERIFY(row >= 0);
        rig.ClickRow(row);
        // Its directory turns into a regular file: the deletion fails, even for root.
        std::filesystem::remove_all(rig.dir / "c/DATA/sub");
        rig.dir.File("c/DATA/sub", "now a file");
        const QStringList rows = rig.Rows();

        BoxAnswerer answer({QMessageBox::Ok, QMessageBox::Ok});
        QTest::mouseClick(rig.Del(), Qt::LeftButton);
        QCOMPARE(answer.seen.size(), 2);
        // The reason in Japanese, as the rest of the box.
        QCOMPARE(answer.seen[1], J("トルミ|ファイルを削除できませんでした:\nc:\\data\\sub\\y."
                                   "txt\nパスが見つかりません"));
        QCOMPARE(rig.Rows(), rows);
        QVERIFY(rig.Del()->isEnabled());
    }

    void clipboardCopyByMenuAndCtrlC() {
        Rig rig;
        rig.dir.File("c/DATA/a.txt");
        rig.Load();
        QGuiApplication::clipboard()->setText("before");
        rig.Type("c:\\data\\*.txt");
        rig.Press();
        // Greyed during the run: Ctrl+C does nothing.
        rig.List()->setFocus();
        QTest::keyClick(rig.List(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));

        rig.dir.File("c/DATA/b.txt");
        rig.dir.File("c/DATA/c.txt");
        rig.Press();
        QStringList rows = rig.Rows();
        QCOMPARE(rows.size(), 2);
        const QString expected = rows.join("\r\n") + "\r\n";
        rig.Action("mnuClip")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);

        QGuiApplication::clipboard()->setText("again");
        rig.List()->setFocus();
        QTest::keyClick(rig.List(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);

        QGuiApplication::clipboard()->setText("again");
        rig.Combo()->lineEdit()->setFocus();
        QTest::keyClick(rig.Combo()->lineEdit(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    void timeReportOnThePicture() {
        Rig rig;
        rig.dir.File("c/DATA/a.txt");
        rig.Load();
        auto* picture = rig.Get<PictureBox>("imgOnOff");
        {
            BoxAnswerer answer({QMessageBox::Ok});
            QTest::mouseClick(picture, Qt::LeftButton);
            QTest::qWait(50);
            QCOMPARE(answer.seen.size(), 0);  // nothing before any stop
        }
        rig.clock.now = 1'700'000'000;
        rig.Type("c:\\data\\*.txt");
        rig.Press();
        {
            BoxAnswerer answer({QMessageBox::Ok});
            QTest::mouseClick(picture, Qt::LeftButton);
            QCOMPARE(answer.seen, QStringList{J("報告の義務|監視開始時刻は\n") +
                                              U(RunTimeText(1'700'000'000)) + J(" です。")});
        }
        rig.clock.now = 1'700'003'600;
        rig.Press();
        {
            BoxAnswerer answer({QMessageBox::Ok});
            QTest::mouseClick(picture, Qt::LeftButton);
            QCOMPARE(answer.seen, QStringList{J("報告の義務|前回の監視中止時刻は\n") +
                                              U(RunTimeText(1'700'003'600)) + J(" でした。")});
        }
    }

    void ticksReverseAndGreyedOnesStay() {
        Rig rig;
        rig.Load();
        for (const char* name : {"mnuIcon", "mnuLog", "mnuBkupConfig", "mnuBkupAutoexec",
                                 "mnuBkupWinIni", "mnuBkupSystemIni"}) {
            QAction* a = rig.Action(name);
            QVERIFY2(!a->isChecked(), name);
            a->trigger();
            QVERIFY2(a->isChecked(), name);
            a->trigger();
            QVERIFY2(!a->isChecked(), name);
        }
        QVERIFY(!rig.model.options.minimizeWhileRunning);

        Rig second(2, "[Tolmi]\r\nBackupFlags=1111\r\n");
        second.Load();
        QAction* config = second.Action("mnuBkupConfig");
        QVERIFY(!config->isEnabled());
        config->trigger();
        QVERIFY(!config->isChecked());
    }

    void iconOptionMinimisesAtStart() {
        Rig rig(1, "[Tolmi]\r\nBreakIcon=1\r\n");
        rig.dir.File("c/DATA/a.txt");
        rig.Load();
        QVERIFY(rig.Action("mnuIcon")->isChecked());
        rig.Type("c:\\data\\*.txt");
        rig.Press();
        QVERIFY(rig.window->isMinimized());
        QCOMPARE(rig.model.frame.windowState, WindowState::Minimized);
    }

    void commandLineStartsARun_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("runs");
        QTest::newRow("capital F and blank") << "/F C:\\TEMP\\*.TXT" << true;
        QTest::newRow("no blank") << "/fc:\\temp\\*.txt" << true;
        QTest::newRow("switch alone") << "/f" << false;
        QTest::newRow("a file name") << "readme.txt" << false;
        QTest::newRow("another switch") << "/s c:\\temp\\*.txt" << false;
    }
    void commandLineStartsARun() {
        QFETCH(QString, line);
        QFETCH(bool, runs);
        Rig rig;
        rig.dir.File("c/TEMP/a.txt");
        rig.Load(line.toStdString());
        if (runs) {
            QCOMPARE(rig.Combo()->currentText(), QString("c:\\temp\\*.txt"));
            QCOMPARE(rig.window->windowTitle(), kRunning + "c:\\temp\\*.txt");
            QCOMPARE(rig.OnOff()->text(), J("中止(&P)"));
            QVERIFY(rig.OnOff()->isEnabled());
            QCOMPARE(rig.Rows().size(), 1);
        } else {
            QCOMPARE(rig.Combo()->currentText(), QString());
            QCOMPARE(rig.window->windowTitle(), J("トルミ"));
            QVERIFY(!rig.OnOff()->isEnabled());
        }
    }

    void closingDuringARunReportsLogsAndSaves() {
        Rig rig(1, "[Tolmi]\r\nSaveLog=1\r\nBackupFlags=0010\r\n");
        rig.dir.File("c/WINDOWS/win.ini", "[windows]\r\n");
        rig.dir.File("c/DATA/a.txt");
        rig.Load("/f c:\\data\\*.txt");
        rig.dir.File("c/WINDOWS/win.ini", "[windows]\r\nrun=setup.exe\r\n");
        rig.dir.File("c/DATA/b.txt");

        BoxAnswerer answer({QMessageBox::Yes});
        rig.window->close();
        QTest::qWait(50);
        QCOMPARE(answer.seen.size(), 0);  // no system-file prompt
        QVERIFY(!rig.window->isVisible());
        QCOMPARE(rig.help.calls.front(), (std::pair<int, unsigned long>{HelpViewer::HELP_QUIT, 0}));
        QVERIFY(rig.Rows().size() == 1 && rig.Rows()[0].startsWith(J("追加\tb.txt")));
        const std::string log = TempDir::Read(rig.dir / "c/TOLMI/TOLMILOG.TXT");
        QVERIFY2(log.find("b.txt") != std::string::npos, log.c_str());
        QVERIFY(rig.Settings().find("SearchDir1=c:\\data\\*.txt") != std::string::npos);
        QVERIFY(rig.Settings().find("SaveLog=1") != std::string::npos);
        QVERIFY(rig.launcher.launches.empty());
    }

    void helpAndAbout() {
        Rig rig;
        rig.Load();
        rig.Action("mnuContents")->trigger();
        QCOMPARE(rig.help.calls,
                 (std::vector<std::pair<int, unsigned long>>{{HelpViewer::HELP_INDEX, 0}}));
        BoxAnswerer answer({QMessageBox::Ok});
        rig.Action("mnuVerInfo")->trigger();
        QCOMPARE(answer.seen.size(), 1);
        QVERIFY(answer.seen[0].startsWith(J("バージョン情報|  トルミ  Version 1.00\n")));
    }

    void positionIsKeptAndOffsetForLaterCopies() {
        Rig rig(3, "[Window]\r\nPosX=1500\r\nPosY=3000\r\n");
        rig.Load();
        QCOMPARE(rig.window->frameGeometry().topLeft(), QPoint(100 + 32, 200 + 32));
    }

    // Twenty copies run at once; the twenty-first shows the error box and ends. Real
    // processes of the real program, each holding a slot in a shared runtime directory.
    // A report whose win.ini was changed, system.ini deleted and new.ini added, in c:\data.
    static void ReportWithEveryKind(Rig& rig) {
        const std::string win = rig.dir.File("c/DATA/win.ini", "[windows]\r\nload=\r\n");
        TempDir::SetTime(win, 1'600'000'000);
        TempDir::SetTime(rig.dir.File("c/DATA/system.ini", "[boot]\r\n"), 1'600'000'000);
        rig.Load();
        rig.model.paths.editorCommand = "ed -n#line";
        rig.Type("c:\\data\\*.ini");
        rig.Press();
        rig.dir.File("c/DATA/win.ini", "[windows]\r\nload=setup.exe\r\n");
        TempDir::SetTime(win, 1'600'000'100);
        std::filesystem::remove(rig.dir / "c/DATA/system.ini");
        TempDir::SetTime(rig.dir.File("c/DATA/new.ini", "n"), 1'600'000'100);
        rig.Press();
        QCOMPARE(rig.Rows().size(), 3);
    }
    static QPoint RowCentre(Rig& rig, int row) {
        return rig.List()->visualRect(rig.List()->model()->index(row, 0)).center();
    }
    // A double click as the platform delivers it: press, release, double click, release.
    // (QTest's own double click is not taken for one after an earlier click.)
    static void DoubleClickRow(Rig& rig, int row) {
        QWidget* area = rig.List()->viewport();
        const QPoint at = RowCentre(rig, row);
        QTest::mousePress(area, Qt::LeftButton, {}, at);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, area->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &twice);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at);
    }

    // Opens a popup menu with `open`, notes which of its items are enabled ("name" or
    // "-name" when greyed), and presses `key` in it.
    static QStringList ChooseFromMenu(const std::function<void()>& open, Qt::Key key) {
        QStringList items;
        QTimer::singleShot(0, [&items, key] {
            QMenu* menu = Rig::OpenMenu();
            if (menu == nullptr) return;
            for (QAction* a : menu->actions())
                items << (a->isEnabled() ? "" : "-") + a->objectName();
            QTest::keyClick(menu, key);
        });
        open();
        QTest::qWait(20);
        return items;
    }

    // Double-click or Enter on an updated row opens its diff window; an added row opens
    // none. The editor starts at the first difference on the row's own file; the same row
    // brings its open window to the front instead of a second one; Esc closes it.
    void reportRowsOpenTheirDiffWindow() {
        Rig rig;
        ReportWithEveryKind(rig);
        const int updated = rig.RowStarting(J("更新"));
        const int added = rig.RowStarting(J("追加"));
        DoubleClickRow(rig, added);
        QTest::qWait(20);
        QVERIFY(Rig::DiffWindows().isEmpty());

        DoubleClickRow(rig, updated);
        QTRY_COMPARE(Rig::DiffWindows().size(), 1);
        frmDiff* diff = Rig::DiffWindows().front();
        QCOMPARE(diff->windowTitle(), J("変更内容 - win.ini"));
        QCOMPARE(diff->EditorLine(), 2);
        QTest::mouseClick(diff->findChild<QPushButton*>("cmdEditor"), Qt::LeftButton);
        QCOMPARE(rig.launcher.launches.size(), 1u);
        QCOMPARE(rig.launcher.launches[0].commandLine, std::string("ed -n2"));
        QCOMPARE(rig.launcher.launches[0].lastArgument, rig.dir / "c/DATA/win.ini");
        QVERIFY(diff->findChild<QPushButton*>("cmdUndo")->isEnabled());

        DoubleClickRow(rig, updated);
        QTest::qWait(20);
        QCOMPARE(Rig::DiffWindows().size(), 1);
        QTest::keyClick(diff, Qt::Key_Escape);
        QTRY_VERIFY(Rig::DiffWindows().isEmpty());

        // Keyboard only: into the list, to the row, Enter.
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        rig.List()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rig.List(), Qt::Key_Home);
        for (int i = 0; i < added; ++i) QTest::keyClick(rig.List(), Qt::Key_Down);
        QTest::keyClick(rig.List(), Qt::Key_Return);
        QTest::qWait(20);
        QVERIFY(Rig::DiffWindows().isEmpty());
        QTest::keyClick(rig.List(), Qt::Key_Home);
        for (int i = 0; i < updated; ++i) QTest::keyClick(rig.List(), Qt::Key_Down);
        QTest::keyClick(rig.List(), Qt::Key_Return);
        QTRY_COMPARE(Rig::DiffWindows().size(), 1);
        QCOMPARE(Rig::DiffWindows().front()->windowTitle(), J("変更内容 - win.ini"));
        Rig::DiffWindows().front()->close();
    }

    // The list's context menu, by the menu key on the focused row and by a right click:
    // what each kind of row offers, 元に戻す through its confirmation, 削除 through the
    // deletion's own.
    void rowContextMenuByKeyAndMouse() {
        Rig rig;
        ReportWithEveryKind(rig);
        const int updated = rig.RowStarting(J("更新"));
        const int added = rig.RowStarting(J("追加"));
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        // The focus frame on the row, nothing selected, as the arrow keys with Ctrl leave it.
        rig.List()->setFocus(Qt::TabFocusReason);
        rig.List()->selectionModel()->setCurrentIndex(rig.List()->model()->index(updated, 0),
                                                      QItemSelectionModel::NoUpdate);
        QVERIFY(!rig.List()->selectionModel()->hasSelection());

        BoxAnswerer answer({QMessageBox::Ok, QMessageBox::Ok});
        // The menu key, as the platform delivers it: a context menu from the keyboard.
        auto menuKey = [&] {
            QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            QApplication::sendEvent(rig.List(), &key);
        };
        QStringList items = ChooseFromMenu(menuKey, Qt::Key_U);
        QCOMPARE(items, (QStringList{"mnuRowShowDiff", "mnuRowUndo", "-mnuRowDelete",
                                     "-mnuRowShowContent"}));
        QTRY_COMPARE(answer.seen.size(), 1);
        QCOMPARE(answer.seen[0], J("ファイルを元に戻す確認|元に戻すファイル:\nc:\\data\\win.ini"));
        QCOMPARE(TempDir::Read(rig.dir / "c/DATA/win.ini"), std::string("[windows]\r\nload=\r\n"));
        QVERIFY(rig.Rows()[updated].startsWith("*** \twin.ini"));

        // The marked row offers nothing any more.
        // Shift+F10, for a keyboard without a menu key.
        items = ChooseFromMenu([&] { QTest::keyClick(rig.List(), Qt::Key_F10, Qt::ShiftModifier); },
                               Qt::Key_Escape);
        QCOMPARE(items, (QStringList{"-mnuRowShowDiff", "-mnuRowUndo", "-mnuRowDelete",
                                     "-mnuRowShowContent"}));

        // A right click selects the row under the pointer and opens its menu there.
        const QPoint at = RowCentre(rig, added);
        items = ChooseFromMenu(
            [&] {
                QTest::mousePress(rig.List()->viewport(), Qt::RightButton, {}, at);
                QTest::mouseRelease(rig.List()->viewport(), Qt::RightButton, {}, at);
                QContextMenuEvent click(QContextMenuEvent::Mouse, at,
                                        rig.List()->viewport()->mapToGlobal(at));
                QApplication::sendEvent(rig.List()->viewport(), &click);
            },
            Qt::Key_D);
        QCOMPARE(items, (QStringList{"-mnuRowShowDiff", "-mnuRowUndo", "mnuRowDelete",
                                     "mnuRowShowContent"}));
        QTRY_COMPARE(answer.seen.size(), 2);
        QVERIFY(answer.seen[1].startsWith(J("ファイル削除の確認|削除するファイル:")));
        QVERIFY(!std::filesystem::exists(rig.dir / "c/DATA/new.ini"));
        QVERIFY(rig.Rows()[added].startsWith("*** \tnew.ini"));
    }

    // 内容の表示 of an added row, from its context menu: the file as it is now, every line
    // added; the same row again brings that window to the front. A later copy, without a
    // store, shows it too.
    void addedRowShowsItsContent_data() {
        QTest::addColumn<int>("copy");
        QTest::newRow("first copy") << 1;
        QTest::newRow("later copy") << 2;
    }
    void addedRowShowsItsContent() {
        QFETCH(int, copy);
        Rig rig(copy);
        ReportWithEveryKind(rig);
        rig.dir.File("c/DATA/new.ini", "[new]\r\nkey=1\r\n");
        const int added = rig.RowStarting(J("追加"));
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        rig.List()->setFocus(Qt::TabFocusReason);
        rig.ClickRow(added);
        auto choose = [&] {
            return ChooseFromMenu(
                [&] { QTest::keyClick(rig.List(), Qt::Key_F10, Qt::ShiftModifier); }, Qt::Key_O);
        };
        QStringList items = choose();
        QVERIFY2(items.contains("mnuRowShowContent"), qPrintable(items.join(',')));
        QTRY_COMPARE(Rig::DiffWindows().size(), 1);
        frmDiff* content = Rig::DiffWindows().front();
        QCOMPARE(content->windowTitle(), J("内容 - new.ini"));
        QAbstractItemModel* lines = content->findChild<QTreeView*>("lstDiff")->model();
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(lines->index(1, DiffLineModel::Mark).data().toString(), QString("+"));
        QCOMPARE(lines->index(1, DiffLineModel::Text).data().toString(), QString("key=1"));
        QVERIFY(content->findChild<QPushButton*>("cmdUndo")->isHidden());
        QTest::mouseClick(content->findChild<QPushButton*>("cmdEditor"), Qt::LeftButton);
        QCOMPARE(rig.launcher.launches.size(), 1u);
        QCOMPARE(rig.launcher.launches[0].lastArgument, rig.dir / "c/DATA/new.ini");

        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        rig.List()->setFocus(Qt::TabFocusReason);
        choose();
        QTest::qWait(20);
        QCOMPARE(Rig::DiffWindows().size(), 1);
        // Once 削除 took the file, the window has nothing to open.
        BoxAnswerer answer({QMessageBox::Ok});
        QTest::mouseClick(rig.Del(), Qt::LeftButton);
        QTRY_VERIFY(rig.Rows()[added].startsWith("*** \tnew.ini"));
        QVERIFY(!content->findChild<QPushButton*>("cmdEditor")->isEnabled());
        content->close();
        QTRY_VERIFY(Rig::DiffWindows().isEmpty());
    }

    // Under a dark palette (a dark theme, a dark Fusion palette) the list is drawn in its
    // colours: a dark ground with light text, the selected row in the palette's highlight.
    void listFollowsADarkPalette() {
        Rig rig;
        rig.dir.File("c/DATA/a.txt");
        rig.dir.File("c/DATA/b.txt");
        rig.Load();
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        rig.window->setPalette(dark);
        rig.Type("c:\\data\\*.txt");
        rig.Press();
        rig.ClickRow(1);
        const QImage drawn = rig.List()->viewport()->grab().toImage();
        const QRect first = rig.List()->visualRect(rig.List()->model()->index(0, 0));
        const QRect second = rig.List()->visualRect(rig.List()->model()->index(1, 0));
        int light = 0;
        for (int x = first.left(); x <= first.right(); ++x) {
            for (int y = first.top(); y <= first.bottom(); ++y) {
                const QColor c = drawn.pixelColor(x, y);
                if (c.lightness() > 0x80) ++light;
                QVERIFY2(c.lightness() >= 0x23 - 2, qPrintable(c.name()));
            }
        }
        QVERIFY(light > 0);
        QCOMPARE(drawn.pixelColor(first.left() + 1, first.top() + 1).rgb(),
                 QColor(0x23, 0x23, 0x23).rgb());
        // The style may shade the highlight a little.
        const QColor selected = drawn.pixelColor(second.right() - 1, second.center().y());
        const QColor highlight(0x2a, 0x82, 0xda);
        QVERIFY2(std::abs(selected.red() - highlight.red()) < 0x14 &&
                     std::abs(selected.green() - highlight.green()) < 0x14 &&
                     std::abs(selected.blue() - highlight.blue()) < 0x14,
                 qPrintable(selected.name()));
        rig.Press();
    }

    // Files over the per-file copy limit are told in the status line from the start on.
    void filesOverTheCopyLimitAreToldAtTheStart() {
        Rig rig(1, "[Store]\r\nFileLimit=4\r\n");
        rig.dir.File("c/DATA/a.txt", "small");
        rig.dir.File("c/DATA/b.txt", "no");
        rig.dir.File("c/DATA/c.txt", "larger");
        rig.Load();
        QLabel* status = rig.Get<QLabel>("lblStatus");
        QCOMPARE(status->text(), QString());
        rig.Type("c:\\data\\*.txt");
        rig.Press();
        QCOMPARE(rig.OnOff()->text(), J("中止(&P)"));
        QCOMPARE(status->text(), J("2 個のファイルはコピーの上限を超えています"));
    }

    // 元に戻す in the diff window closes it once the file is back; すべて元に戻す undoes the
    // rest, greys the undo of a window still open, and the next start closes that window.
    void undoFromTheDiffWindowAndTheWholeRun() {
        Rig rig;
        ReportWithEveryKind(rig);
        QVERIFY(rig.Action("mnuUndoAll")->isEnabled());
        DoubleClickRow(rig, rig.RowStarting(J("更新")));
        QTRY_COMPARE(Rig::DiffWindows().size(), 1);
        {
            BoxAnswerer answer({QMessageBox::Ok});
            QTest::mouseClick(Rig::DiffWindows().front()->findChild<QPushButton*>("cmdUndo"),
                              Qt::LeftButton);
            QTRY_VERIFY(Rig::DiffWindows().isEmpty());
        }
        QCOMPARE(TempDir::Read(rig.dir / "c/DATA/win.ini"), std::string("[windows]\r\nload=\r\n"));

        // The deleted file's window shows what it held.
        const int deleted = rig.RowStarting(J("削除"));
        DoubleClickRow(rig, deleted);
        QTRY_COMPARE(Rig::DiffWindows().size(), 1);
        QPointer<frmDiff> diff = Rig::DiffWindows().front();
        QVERIFY(
            diff->findChild<QLabel*>("lblNotes")->text().contains(J("ファイルは現在ありません")));
        QVERIFY(!diff->findChild<QPushButton*>("cmdEditor")->isEnabled());

        BoxAnswerer answer({QMessageBox::Ok, QMessageBox::Ok});
        rig.Action("mnuUndoAll")->trigger();
        QTRY_COMPARE(answer.seen.size(), 2);
        QVERIFY(answer.seen[0].contains(J("追加されたファイルの削除: 1 件")));
        QCOMPARE(answer.seen[1], J("すべて元に戻す|すべて元に戻しました。"));
        QCOMPARE(TempDir::Read(rig.dir / "c/DATA/system.ini"), std::string("[boot]\r\n"));
        QVERIFY(!std::filesystem::exists(rig.dir / "c/DATA/new.ini"));
        QVERIFY(!rig.Action("mnuUndoAll")->isEnabled());
        QVERIFY(diff && diff->isVisible());
        QVERIFY(!diff->findChild<QPushButton*>("cmdUndo")->isEnabled());

        rig.Press();
        QTRY_VERIFY(Rig::DiffWindows().isEmpty());
    }

    // A stop, or a 監視を保留して終了, pressed while the start's files are still being put on
    // the disk in the background: the window is painted saying so while it waits, and then
    // the stop is recorded (or the run left open) as always. The background work is held
    // until that paint has been seen, so the wait is certain on any machine.
    void endWaitingForTheStartsBackgroundWorkSaysSo() {
        struct Case {
            const char* name;
            bool suspend;
            StoreState left;
        };
        for (const Case& c : {Case{"stop", false, StoreState::Stopped},
                              Case{"suspend", true, StoreState::Open}}) {
            Rig rig;
            rig.dir.File("c/DATA/a.ini", "a");
            rig.dir.File("c/DATA/b.ini", "b");
            rig.Load();
            rig.Type("c:\\data\\*.ini");
            rig.compressed.Hold();
            // Should the paint never come, the work is let go anyway and the test fails
            // instead of hanging.
            std::atomic<bool> over{false};
            std::thread watchdog([&] {
                for (int i = 0; i < 600 && !over; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                rig.compressed.Release();
            });
            rig.Press();
            QVERIFY2(rig.compressed.WaitForCalls(1, std::chrono::seconds(30)), c.name);
            QVERIFY2(!rig.model.session.idle, c.name);
            QCOMPARE(rig.compressed.Ended(), 0);
            QVERIFY2(rig.store.Busy(), c.name);

            // Every look at the clock is a second later: each turn of the wait is due a paint.
            rig.clock.step = 1.0;
            QStringList painted;
            int endedAtPaint = -1;
            EventWatcher watcher(rig.Message(), QEvent::Paint, [&] {
                painted << rig.Message()->text();
                if (rig.Message()->text() == J("監視の記録をディスクに書き込んでいます...") &&
                    endedAtPaint < 0) {
                    endedAtPaint = rig.compressed.Ended();
                    rig.compressed.Release();
                }
            });
            if (c.suspend) {
                rig.Action("mnuSuspend")->trigger();
                QTRY_VERIFY_WITH_TIMEOUT(!rig.window->isVisible(), 30000);
            } else {
                rig.Press();
                QTRY_VERIFY_WITH_TIMEOUT(rig.model.session.idle, 30000);
            }
            over = true;
            watchdog.join();
            QVERIFY2(painted.contains(J("監視の記録をディスクに書き込んでいます...")),
                     qPrintable(painted.join('|')));
            // Painted while the work was still held, and let go by that paint alone.
            QCOMPARE(endedAtPaint, 0);
            QVERIFY(rig.compressed.Ended() >= 1);
            QVERIFY(!rig.store.Busy());
            QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
            if (!c.suspend) {
                QVERIFY2(rig.Message()->text() != J("監視の記録をディスクに書き込んでいます..."),
                         qPrintable(rig.Message()->text()));
                QCOMPARE(rig.OnOff()->text(), J("開始(&S)"));
            }
            RunStore reader(rig.compressed, rig.dir / "c/TOLMI");
            QCOMPARE(reader.Load().state, c.left);
        }
    }

    // 監視を保留して終了 is there during a run only; it ends the program with the run open
    // in the store, neither stopped nor logged.
    void suspendEndsWithTheRunOpen() {
        Rig rig(1, "[Tolmi]\r\nSaveLog=1\r\n");
        rig.dir.File("c/DATA/a.ini", "a");
        rig.Load();
        QVERIFY(!rig.Action("mnuSuspend")->isEnabled());
        rig.Type("c:\\data\\*.ini");
        rig.Press();
        QVERIFY(rig.Action("mnuSuspend")->isEnabled());
        rig.Action("mnuSuspend")->trigger();
        QTRY_VERIFY(!rig.window->isVisible());
        QVERIFY(!std::filesystem::exists(rig.dir / "c/TOLMI/TOLMILOG.TXT"));
        QVERIFY(rig.Settings().find("SaveLog=1") != std::string::npos);
        RunStore reader(rig.compressed, rig.dir / "c/TOLMI");
        QCOMPARE(reader.Load().state, StoreState::Open);
        QCOMPARE(reader.Manifest().pattern, std::string("c:\\data\\*.ini"));
    }

    // A run the command line opened: at the window's start Yes takes it over (its pattern in
    // the field, the running look, the window's own from then on, so tolmi-cli stop refuses
    // it with 21); No leaves it to the command line, which stops it, and a press of the
    // button asks again.
    void commandLineRunIsAdoptedOrLeftAlone() {
        for (bool adopt : {true, false}) {
            Rig rig;
            rig.dir.File("c/DATA/a.ini", "a");
            const std::string drives = rig.dir.File(
                "drives.ini", "[Drives]\nC=fixed " + rig.dir.Dir("c") +
                                  "\n[Windows]\nDirectory=C:\\WINDOWS\n");
            auto cli = [&](const QStringList& args) {
                QProcess p;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert("TOLMI_DRIVES", QString::fromStdString(drives));
                env.insert("XDG_DATA_HOME", QString::fromStdString(rig.dir.Dir("home")));
                p.setProcessEnvironment(env);
                p.start(TOLMI_CLI, QStringList{"--store", QString::fromStdString(rig.dir / "c/TOLMI")} + args);
                p.waitForFinished(30000);
                return p.exitCode();
            };
            QCOMPARE(cli({"start", "-p", "c:\\data\\*.ini"}), 0);
            const QString asked = J("コマンドラインで開始された監視（c:\\data\\*.ini、");
            BoxAnswerer answers({adopt ? QMessageBox::Yes : QMessageBox::No});
            rig.Load();
            QTRY_COMPARE(answers.Pending(), std::size_t{0});
            QCOMPARE(answers.seen.size(), 1);
            QVERIFY2(answers.seen.front().contains(asked), qPrintable(answers.seen.front()));
            QVERIFY(answers.seen.front().endsWith(J("）を引き継ぎますか ?")));
            if (adopt) {
                QCOMPARE(rig.window->windowTitle(), kRunning + "c:\\data\\*.ini");
                QCOMPARE(rig.Combo()->currentText(), QString("c:\\data\\*.ini"));
                QCOMPARE(cli({"stop"}), 21);
                rig.dir.File("c/DATA/b.ini", "b");
                rig.Press();
                QTRY_VERIFY(rig.RowStarting(J("追加\tb.ini")) >= 0);
                QCOMPARE(cli({"stop"}), 17);
            } else {
                QVERIFY(!rig.window->windowTitle().startsWith(kRunning));
                QCOMPARE(cli({"status"}), 0);
                rig.dir.File("c/DATA/b.ini", "b");
                QCOMPARE(cli({"stop"}), 1);
                // A new command-line run is offered at the next press, and taken over.
                QCOMPARE(cli({"start", "-p", "c:\\data\\*.ini"}), 0);
                BoxAnswerer again({QMessageBox::Yes});
                rig.Type("c:\\windows\\*.ini");
                rig.Press();
                QTRY_COMPARE(again.Pending(), std::size_t{0});
                QVERIFY2(again.seen.size() == 1 && again.seen.front().contains(asked),
                         qPrintable(again.seen.join("\n")));
                QTRY_COMPARE(rig.window->windowTitle(), kRunning + "c:\\data\\*.ini");
                QCOMPARE(cli({"stop"}), 21);
            }
        }
    }

    void twentyCopiesAndARefusedTwentyFirst() {
        TempDir dir;
        const std::string bin = dir.Dir("bin");
        // A copy of the program of its own, so that its settings file is ours to watch.
        std::filesystem::copy_file(TOLMI_UI_DIR "/tolmi", bin + "/tolmi");
        std::filesystem::permissions(bin + "/tolmi", std::filesystem::perms::owner_all);
        const std::string runtime = dir.Dir("runtime");
        dir.Dir("c/WINDOWS");
        const std::string drives =
            dir.File("drives.ini", "[Drives]\nC=fixed " + dir.path() + "/c\n");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TOLMI_RUNTIME_DIR", QString::fromStdString(runtime));
        env.insert("TOLMI_DRIVES", QString::fromStdString(drives));
        env.insert("TOLMI_AUTO_ANSWER", "1");
        env.insert("XDG_DATA_HOME", QString::fromStdString(dir / "data"));

        std::vector<std::unique_ptr<QProcess>> copies;
        auto start = [&] {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->setProgram(QString::fromStdString(bin + "/tolmi"));
            p->start();
            QVERIFY(p->waitForStarted());
            copies.push_back(std::move(p));
        };
        for (int i = 0; i < 20; ++i) start();
        for (int waited = 0; HeldSlots(runtime) < 20 && waited < 600; ++waited) QTest::qWait(100);
        QCOMPARE(HeldSlots(runtime), 20);
        for (auto& p : copies) QCOMPARE(p->state(), QProcess::Running);

        QProcess refused;
        refused.setProcessEnvironment(env);
        refused.start(QString::fromStdString(bin + "/tolmi"), {});
        QVERIFY(refused.waitForFinished(60000));
        QCOMPARE(refused.exitStatus(), QProcess::NormalExit);
        QCOMPARE(refused.exitCode(), 1);
        const QString said = QString::fromUtf8(refused.readAllStandardError());
        QVERIFY2(said.contains(J("[エラー] 本プログラムが同時に実行できるのは\n20までです。")),
                 qPrintable(said));

        // The twenty are still up; and nobody touched the settings.
        QTest::qWait(200);
        for (auto& p : copies) QCOMPARE(p->state(), QProcess::Running);
        QVERIFY(!std::filesystem::exists(bin + "/tolmi.ini"));
        QVERIFY(!std::filesystem::exists(dir / "data/tolmi/tolmi.ini"));
        for (auto& p : copies) {
            p->kill();
            p->waitForFinished();
        }
    }

  private:
    // How many of the twenty slots the copies hold. Counting happens under the slots' own
    // counting lock, so no copy that is starting meanwhile can take our probe for a copy.
    static int HeldSlots(const std::string& runtime) {
        int countLock =
            ::open((runtime + "/count.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (countLock < 0) return 0;
        ::flock(countLock, LOCK_EX);
        int held = 0;
        for (int slot = 1; slot <= 20; ++slot) {
            char name[16];
            std::snprintf(name, sizeof name, "/slot%02d", slot);
            int fd = ::open((runtime + name).c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) continue;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ++held;
            }
            ::close(fd);
        }
        ::close(countLock);
        return held;
    }
};

QTEST_MAIN(TestFrmTolmi)
#include "tst_frmTolmi.moc"
