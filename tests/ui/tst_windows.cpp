// Where the program's windows open and how they look, on two screens side by side: the main
// window's position, stored or not, the editor dialog's centring, one font everywhere and
// captions shown exactly.
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/MainWindowModel.h"
#include "app/WindowView.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/scripted/Scripted.h"
#include "store/StoreServices.h"
#include "tests/TempDir.h"
#include "tests/ui/WidgetText.h"
#include "ui/frmEditPrg.h"
#include "ui/frmTolmi.h"

using namespace tolmi;
using tolmi::testing::TempDir;
using tolmi::testing::widgets::J;

namespace {

constexpr int k = frmTolmi::kTwipsPerPixel;
const QRect kLeftScreen(0, 0, 1024, 768);  // the primary screen
const QRect kRightScreen(1024, 0, 800, 600);

// The main window on a drive C: in a temporary directory, installed in C:\TOLMI, with real
// message boxes.
struct Rig {
    TempDir dir;
    FileSystem fs{dir.Drives()};
    Profile profile{fs};
    MainWindowModel model;
    QtMessageBox box{[this] { return ViewOf(model).title; }};
    scripted::Clipboard clipboard;
    scripted::HelpViewer help;
    scripted::MousePointer pointer;
    scripted::EventYield yield;
    scripted::Launcher launcher;
    scripted::Clock clock;
    StoreServices services{{fs, profile, box, clipboard, help, pointer, yield, launcher, clock}};
    std::unique_ptr<frmTolmi> window;

    explicit Rig(const std::string& settings = "") {
        dir.Dir("c/TOLMI");
        if (!settings.empty()) dir.File("c/TOLMI/tolmi.ini", settings);
    }
    ~Rig() {
        if (window) window->close();
    }
    void Load(const std::string& commandLine = "") {
        window = std::make_unique<frmTolmi>(model, services);
        window->Load({"C:\\TOLMI", commandLine});
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    QRect Frame() const { return window->frameGeometry(); }
};

// The default position, in twips with integer division as the settings keep it.
QPoint DefaultPosition(QSize frame) {
    return {(kLeftScreen.width() * k - frame.width() * k) / 2 / k,
            (kLeftScreen.height() * k - frame.height() * k) / 3 / k};
}

QPoint Centred(QSize frame) {
    return {(kLeftScreen.width() * k - frame.width() * k) / 2 / k,
            (kLeftScreen.height() * k - frame.height() * k) / 2 / k};
}

}  // namespace

class TestWindows : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), kLeftScreen);
    }

    void cleanup() {
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!w->isVisible());
    }

    // Without settings the window opens by its outer frame, title bar and border included.
    void defaultPositionUsesTheOuterFrame() {
        Rig rig;
        rig.Load();
        QVERIFY(rig.Frame().size() != rig.window->size());
        QCOMPARE(rig.Frame().topLeft(), DefaultPosition(rig.Frame().size()));
    }

    // A frame that the window manager adds only once the window is shown changes the outer
    // size: the default position follows it, a stored one stays as it was.
    void aLateFramePlacesTheDefaultPositionAgain() {
        for (bool stored : {false, true}) {
            Rig rig(stored ? "[Window]\r\nPosX=1500\r\nPosY=3000\r\n" : "");
            rig.Load();
            const QPoint before = rig.Frame().topLeft();
            rig.window->setFixedSize(rig.window->size() + QSize(60, 45));
            QTRY_COMPARE(rig.Frame().size(), rig.window->size() + QSize(4, 4));
            QCOMPARE(rig.Frame().topLeft(),
                     stored ? QPoint(100, 200) : DefaultPosition(rig.Frame().size()));
            QVERIFY(stored || rig.Frame().topLeft() != before);
            // Once the user has moved the window, it stays where it was put.
            rig.window->move(300, 250);
            QTRY_COMPARE(rig.Frame().topLeft(), QPoint(300, 250));
            rig.window->setFixedSize(rig.window->size() + QSize(30, 30));
            QTRY_COMPARE(rig.Frame().size(), rig.window->size() + QSize(4, 4));
            QCOMPARE(rig.Frame().topLeft(), QPoint(300, 250));
        }
    }

    // A position whose title bar lies wholly on one screen is used as stored, even when the
    // rest of the window runs off it; one whose title bar does not (only a corner on a
    // screen, or nothing at all) comes back whole onto the nearest screen.
    void storedPositionsOffEveryScreenComeBack_data() {
        QTest::addColumn<int>("posX");
        QTest::addColumn<int>("posY");
        QTest::addColumn<QString>("expected");  // "stored", "right edge", ...
        QTest::newRow("on the second screen") << 1100 * k << 100 * k << "stored";
        QTest::newRow("partly below the first") << 100 * k << 700 * k << "stored";
        QTest::newRow("partly below the second") << 1100 * k << 590 * k << "stored";
        QTest::newRow("partly right of the second") << 1700 * k << 100 * k << "right of the second";
        QTest::newRow("a corner on the first") << 1000 * k << 740 * k << "corner of the first, far";
        QTest::newRow("120 twips left of the first") << -120 << 100 * k << "left of the first";
        QTest::newRow("right of both") << 32767 << 100 * k << "right of the second";
        QTest::newRow("below the second") << 1200 * k << 700 * k << "bottom of the second";
        QTest::newRow("above and left of both") << -30000 << -30000 << "corner of the first";
    }
    void storedPositionsOffEveryScreenComeBack() {
        QFETCH(int, posX);
        QFETCH(int, posY);
        QFETCH(QString, expected);
        Rig rig("[Window]\r\nPosX=" + std::to_string(posX) + "\r\nPosY=" + std::to_string(posY) +
                "\r\n");
        rig.Load();
        const QSize frame = rig.Frame().size();
        QPoint want(posX / k, posY / k);
        if (expected == "right of the second") {
            want.setX(kRightScreen.right() + 1 - frame.width());
        } else if (expected == "bottom of the second") {
            want.setY(kRightScreen.bottom() + 1 - frame.height());
        } else if (expected == "corner of the first") {
            want = kLeftScreen.topLeft();
        } else if (expected == "corner of the first, far") {
            want = QPoint(kLeftScreen.right() + 1 - frame.width(),
                          kLeftScreen.bottom() + 1 - frame.height());
        } else if (expected == "left of the first") {
            want.setX(kLeftScreen.left());
        }
        QCOMPARE(rig.Frame().topLeft(), want);
        // Whole on a screen, or where it was stored.
        QVERIFY(expected == "stored" || kLeftScreen.contains(rig.Frame()) ||
                kRightScreen.contains(rig.Frame()));
    }

    // Centred by its outer size each time it opens, and again when the frame comes late.
    void editorDialogIsCentredByItsOuterFrame() {
        MainWindowModel model;
        scripted::HelpViewer help;
        frmEditPrg dlg(model, help);
        dlg.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.frameGeometry().size() != dlg.size());
        QCOMPARE(dlg.frameGeometry().topLeft(), Centred(dlg.frameGeometry().size()));

        dlg.setFixedSize(dlg.size() + QSize(40, 30));
        QTRY_COMPARE(dlg.frameGeometry().size(), dlg.size() + QSize(4, 4));
        QCOMPARE(dlg.frameGeometry().topLeft(), Centred(dlg.frameGeometry().size()));

        dlg.move(20, 30);
        QTRY_COMPARE(dlg.frameGeometry().topLeft(), QPoint(20, 30));
        dlg.setFixedSize(dlg.size() + QSize(10, 10));
        QTRY_COMPARE(dlg.frameGeometry().size(), dlg.size() + QSize(4, 4));
        QCOMPARE(dlg.frameGeometry().topLeft(), QPoint(20, 30));
        dlg.reject();
    }

    // The main window, the editor dialog and every message box show text in one font.
    void oneFontForEveryWindow() {
        Rig rig;
        rig.Load();
        const QFont font = rig.window->font();
        MainWindowModel model;
        scripted::HelpViewer help;
        frmEditPrg dlg(model, help);
        QCOMPARE(dlg.font(), font);
        QCOMPARE(dlg.findChild<QLabel*>("Label1")->font(), font);

        QFont boxFont;
        QFont labelFont;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            boxFont = box->font();
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) labelFont = label->font();
            box->accept();
        });
        rig.box.Show(text::FromUtf8("c:\\windows\\win.ini"), mb::kOk);
        QCOMPARE(boxFont, font);
        QCOMPARE(labelFont, font);
        QVERIFY(font.family() != QApplication::font().family() ||
                font.pointSizeF() != QApplication::font().pointSizeF());
    }

    // A pattern holding "[*]" is shown in the caption as it is, in the window and in the
    // title of a box that takes the window's caption.
    void captionShowsThePatternExactly() {
        Rig rig;
        rig.dir.File("c/[*]/a.txt");
        rig.Load("/f c:\\[*]\\*.txt");
        const QString caption = J("トルミ - c:\\[*]\\*.txt");
        QCOMPARE(rig.window->windowHandle()->title(), caption);

        QString boxTitle;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box && box->windowHandle());
            boxTitle = box->windowHandle()->title();
            static_cast<QMessageBox*>(box)->accept();
        });
        rig.box.Show("x", mb::kOk);
        QCOMPARE(boxTitle, caption);
    }
};

int main(int argc, char** argv) {
    // Two screens of different sizes, side by side, the first the primary one.
    const std::string config = (std::filesystem::temp_directory_path() /
                                ("tolmi-screens-" + std::to_string(::getpid()) + ".json"))
                                   .string();
    std::ofstream(config) << R"({ "windowFrameMargins": true, "screens": [
        { "name": "left", "x": 0, "y": 0, "width": 1024, "height": 768,
          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 },
        { "name": "right", "x": 1024, "y": 0, "width": 800, "height": 600,
          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
    int rc;
    {
        QApplication app(argc, argv);
        TestWindows test;
        rc = QTest::qExec(&test, argc, argv);
    }
    std::remove(config.c_str());
    return rc;
}

#include "tst_windows.moc"
