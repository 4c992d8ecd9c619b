// The calibration's windows driven through their real widgets: the confirmation of its
// candidates alone, and the whole command from the menu on a real temporary drive.
#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <memory>

#include "app/MainWindowModel.h"
#include "app/WindowView.h"
#include "monitor/Services.h"
#include "monitor/Texts.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/qt/QtEventYield.h"
#include "platform/qt/QtMousePointer.h"
#include "platform/scripted/Scripted.h"
#include "store/RunStore.h"
#include "store/StoreServices.h"
#include "tests/ScopedEnv.h"
#include "tests/StandInScript.h"
#include "tests/TempDir.h"
#include "ui/CalibrationDialog.h"
#include "ui/frmTolmi.h"
#include "tests/ui/WindowRig.h"
#include "tests/ui/WidgetText.h"

using namespace tolmi;
using tolmi::testing::TempDir;
using tolmi::testing::WindowRig;
using tolmi::testing::WindowRigOptions;
using tolmi::testing::widgets::J;

namespace {

// Acts on the modal windows that open from now on, each once, by object name; notes the
// names in the order they came.
class ModalScript {
  public:
    explicit ModalScript(std::map<QString, std::function<void(QWidget*)>> steps)
        : steps_(std::move(steps)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    QStringList seen;

  private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == last_ || !modal->isVisible()) return;
        last_ = modal;
        seen << modal->objectName();
        auto step = steps_.find(modal->objectName());
        if (step != steps_.end()) step->second(modal);
    }
    std::map<QString, std::function<void(QWidget*)>> steps_;
    QPointer<QWidget> last_;
    QTimer timer_;
};

QStringList Listed(QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        out << QString(item->checkState(0) == Qt::Checked ? "[x] " : "[ ] ") + item->text(0) +
                   " " + item->text(1);
    }
    return out;
}

// The program on a drive C: in a temporary directory, installed in C:\TOLMI; boxes scripted.
// With a Wine prefix, the drive table is read from a prefix made by hand (C: its drive_c),
// and stand-ins for wine and wineserver come first on PATH: the no-op writes into the
// prefix what Wine would write on its own.
struct Rig : WindowRig<scripted::MessageBox, scripted::Clipboard> {
    std::optional<tolmi::testing::ScopedEnv> path;

    explicit Rig(bool winePrefix = false)
        : WindowRig(WindowRigOptions()
                        .Drives([winePrefix](TempDir& own) {
                            if (!winePrefix) return own.Drives();
                            own.Dir("prefix/dosdevices");
                            std::filesystem::create_directory_symlink("../drive_c",
                                                                      own / "prefix/dosdevices/c:");
                            return *DriveTable::FromWinePrefix(own / "prefix");
                        })
                        .DriveC(winePrefix ? "prefix/drive_c" : "c")) {
        dir.File(driveC + "/W/a.ini", "a");
        dir.File(driveC + "/W/sub/b.ini", "b");
        if (winePrefix) {
            dir.Dir("bin");
            tolmi::testing::StandInScript(
                dir / "bin/wine",
                "for f in 1 2 3; do mkdir -p \"$WINEPREFIX/drive_c/W/tmp\"; "
                "printf x > \"$WINEPREFIX/drive_c/W/tmp/$f.ini\"; done\n"
                "printf n > \"$WINEPREFIX/drive_c/W/sub/new.ini\"");
            tolmi::testing::StandInScript(dir / "bin/wineserver", "exit 0");
            const char* old = std::getenv("PATH");
            path.emplace("PATH", dir / "bin" + ":" + (old ? old : "/usr/bin:/bin"));
        }
    }
    // The stand-ins stay on PATH until the window has closed.
    ~Rig() { Close(); }
    QAction* Calibrate() const { return window->findChild<QAction*>("mnuCalibrate"); }
    std::string Excludes() const { return TempDir::Read(dir / driveC + "/TOLMI/exclude.txt"); }
    std::string Kept() const { return dir / driveC + "/TOLMI/calibration"; }
};

void AnswerSeconds(QWidget* modal, int seconds) {
    auto* ask = qobject_cast<QInputDialog*>(modal);
    QVERIFY(ask != nullptr);
    ask->setIntValue(seconds);
    ask->accept();
}

}  // namespace

class TestCalibration : public QObject {
    Q_OBJECT

  private slots:
    // The candidates stand as proposed, each with its rows; what the user unticks is left
    // out, and the two buttons have keys of their own.
    void candidatesAreListedTickedAndCanBeUnticked() {
        std::vector<CandidateExclude> candidates = {
            {"user.reg", 1, false},
            {"windows\\temp\\", 3, true},
            {text::FromUtf8("windows\\表.ini"), 1, true},
        };
        CalibrationDialog dialog(candidates, "c:\\p\\");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), J("較正"));
        QVERIFY(dialog.findChild<QLabel*>("lblExplain")->text().endsWith("c:\\p\\"));
        auto* list = dialog.findChild<QTreeWidget*>("lstCandidates");
        QCOMPARE(Listed(list), (QStringList{"[ ] user.reg 1", "[x] windows\\temp\\ 3",
                                            J("[x] windows\\表.ini 1")}));
        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        std::vector<CandidateExclude> chosen = dialog.Candidates();
        QCOMPARE(chosen.size(), std::size_t{3});
        QVERIFY(!chosen[0].ticked && !chosen[1].ticked && chosen[2].ticked);
        QCOMPARE(chosen[2].exclude, candidates[2].exclude);
        QCOMPARE(chosen[1].rows, std::size_t{3});

        auto* save = dialog.findChild<QPushButton*>("cmdSave");
        auto* cancel = dialog.findChild<QPushButton*>("cmdCancel");
        QCOMPARE(save->text(), J("除外リストに加える(&A)"));
        QVERIFY(save->isDefault());
        QCOMPARE(cancel->text(), J("ｷｬﾝｾﾙ"));
        QTest::keyClick(list, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));

        CalibrationDialog again(candidates, "c:\\p\\");
        again.show();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        auto* againList = again.findChild<QTreeWidget*>("lstCandidates");
        QTest::keyClick(againList, Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(again.result(), int(QDialog::Accepted));
    }

    // The item is there only for a tree field, while no run is under way.
    void menuItemFollowsTheFieldAndTheRun() {
        Rig rig;
        rig.Load();
        QAction* item = rig.Calibrate();
        QCOMPARE(item->text(), J("較正(&M)..."));
        QVERIFY(!item->isEnabled());
        rig.Type("c:\\w\\*.ini");
        QVERIFY2(!item->isEnabled(), "a one-directory pattern takes no excludes");
        rig.Type("c:\\w\\**\\*.ini");
        QVERIFY(item->isEnabled());
        rig.Type("c:\\w\\**\\*.ini;\"x");
        QVERIFY2(item->isEnabled(), "a field that does not parse is told when used");
        rig.Type("c:\\w\\**\\*.ini");
        QTest::mouseClick(rig.window->findChild<QPushButton*>("cmdOnOff"), Qt::LeftButton);
        QTRY_VERIFY(!rig.model.session.idle);
        QVERIFY(!item->isEnabled());
        QTest::mouseClick(rig.window->findChild<QPushButton*>("cmdOnOff"), Qt::LeftButton);
        QTRY_VERIFY(rig.model.session.idle);
        QVERIFY(item->isEnabled());
    }

    // The whole command from the menu on a Wine prefix: Wine's no-op waited for in the
    // calibration's window, what it changed offered, the user's ticks kept in exclude.txt;
    // the window's rows stay.
    void fromTheMenuWinesChangesBecomeExcludes() {
        Rig rig(true);
        rig.Load();
        rig.Type("c:\\w\\**\\*.ini");
        QStringList listed;
        QString waiting;
        ModalScript script({
            {"CalibrationWait",
             [&waiting](QWidget* m) { waiting = m->findChild<QLabel*>("lblWaiting")->text(); }},
            {"Calibration",
             [&listed](QWidget* m) {
                 auto* list = m->findChild<QTreeWidget*>("lstCandidates");
                 listed = Listed(list);
                 list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
                 m->findChild<QPushButton*>("cmdSave")->click();
             }},
        });
        rig.Calibrate()->trigger();
        QVERIFY2(script.seen.endsWith("Calibration"), qPrintable(script.seen.join(",")));
        QVERIFY(!script.seen.contains("CalibrationSeconds"));
        if (script.seen.contains("CalibrationWait")) {
            QCOMPARE(waiting, J("Wine を起動して何もせずに終了させ、wineserver の終了を待っています..."));
        }
        QCOMPARE(listed, (QStringList{"[x] tmp\\ 3", "[x] sub\\new.ini 1"}));
        QCOMPARE(rig.Excludes(), std::string("[c:\\w\\]\r\ntmp\\\r\n"));
        QVERIFY(rig.box.shown.empty());
        QVERIFY(rig.model.session.rows.empty());
        QVERIFY(rig.model.session.idle);
        QVERIFY(TempDir::Read(rig.Kept() + "/report.json").find("\"calibration\":true") !=
                std::string::npos);
    }

    // Without a prefix the idle time is asked; an idle time in which nothing changed says
    // so and offers nothing.
    void idleTimeWithoutChangesOffersNothing() {
        Rig rig;
        rig.Load();
        rig.Type("c:\\w\\**\\*.ini");
        ModalScript script({
            {"CalibrationSeconds", [](QWidget* m) { AnswerSeconds(m, 1); }},
        });
        rig.Calibrate()->trigger();
        QVERIFY(!script.seen.contains("Calibration"));
        QCOMPARE(rig.box.shown.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(text::ToUtf8(rig.box.shown[0].text)),
                 J("較正の間に変わったファイルはありませんでした。除外を加える必要はありません。"));
        QVERIFY(!std::filesystem::exists(rig.dir / "c/TOLMI/exclude.txt"));
    }

    // The wait's own window stops the calibration at once, however long the idle time; a
    // cancelled idle time starts nothing.
    void theWaitCanBeStoppedAndTheTimeCancelled() {
        Rig rig;
        rig.Load();
        rig.Type("c:\\w\\**\\*.ini");
        {
            ModalScript script({
                {"CalibrationSeconds", [](QWidget* m) { AnswerSeconds(m, 3600); }},
                {"CalibrationWait",
                 [](QWidget* m) { m->findChild<QPushButton*>("cmdStopWaiting")->click(); }},
            });
            QElapsedTimer took;
            took.start();
            rig.Calibrate()->trigger();
            QVERIFY2(took.elapsed() < 600'000, "the stop ended the idle time");
            QCOMPARE(script.seen, (QStringList{"CalibrationSeconds", "CalibrationWait"}));
            QCOMPARE(rig.box.shown.size(), std::size_t{1});
            QCOMPARE(QString::fromStdString(text::ToUtf8(rig.box.shown[0].text)),
                     J("較正をやめました。除外は加えていません。"));
        }
        {
            ModalScript script({
                {"CalibrationSeconds", [](QWidget* m) { m->close(); }},
            });
            rig.Calibrate()->trigger();
            QCOMPARE(script.seen, QStringList{"CalibrationSeconds"});
            QCOMPARE(rig.box.shown.size(), std::size_t{1});
        }
        QVERIFY(!std::filesystem::exists(rig.dir / "c/TOLMI/exclude.txt"));
        QVERIFY(!std::filesystem::exists(rig.dir / "c/TOLMI/calibration"));
    }
};

QTEST_MAIN(TestCalibration)
#include "tst_Calibration.moc"
