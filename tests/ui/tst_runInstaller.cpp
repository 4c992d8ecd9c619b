// The main window's run around an installer, through its real widgets: a stand-in `wine`
// on PATH that runs until the test lets it end, and, where Wine and the tools that build
// them are installed, the real MSI and NSIS installers of tests/TestInstallers.h.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/MainWindowModel.h"
#include "app/WindowView.h"
#include "store/StoreServices.h"
#include "platform/DriveTable.h"
#include "platform/FileSystem.h"
#include "platform/HostProgramRunner.h"
#include "platform/HostWineServer.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtEventYield.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtMousePointer.h"
#include "platform/scripted/Scripted.h"
#include "tests/ScopedEnv.h"
#include "tests/StandInScript.h"
#include "tests/TempDir.h"
#include "tests/TestInstallers.h"
#include "ui/ProgramLanguage.h"
#include "ui/frmRunInstaller.h"
#include "ui/frmTolmi.h"
#include "tests/ui/WindowRig.h"
#include "tests/ui/WidgetText.h"

using namespace tolmi;
using tolmi::testing::ScopedEnv;
using tolmi::testing::TempDir;
using tolmi::testing::WindowRig;
using tolmi::testing::WindowRigOptions;
using tolmi::testing::widgets::J;

namespace {

// Generous: a loaded machine is slow, never wrong.
constexpr int kEventMs = 30000;
// A real installer under Wine on a fresh prefix.
constexpr int kWineMs = 180000;

// Answers the next modal window that opens with `answer` (which returns whether it took
// it), polling the event loop as a user's hand would.
class ModalAnswer {
  public:
    explicit ModalAnswer(std::function<bool(QWidget*)> answer) : answer_(std::move(answer)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && !done_ && answer_(modal)) done_ = true;
        });
        timer_.start();
    }
    bool Done() const { return done_; }

  private:
    std::function<bool(QWidget*)> answer_;
    bool done_ = false;
    QTimer timer_;
};

// The window on a drive table of the test's, with its status line and the installer's
// controls reached by their names. On the rig's own drives, C:\WINDOWS holds a WIN.INI for
// the pattern to find.
struct Rig : WindowRig<> {
    explicit Rig(std::optional<DriveTable> drives = std::nullopt)
        : WindowRig(WindowRigOptions()
                        .Drives([&](TempDir& own) { return drives ? *drives : own.Drives(); })
                        .WithStore(false)) {
        // The program's directory, where the closing step writes its settings.
        std::filesystem::create_directories(fs.Drives().Find('C')->hostDir + "/TOLMI");
        if (!drives) dir.File("c/WINDOWS/WIN.INI", "[windows]\r\n");
    }
    void Load(const QString& pattern) {
        WindowRig::Load();
        if (QTest::currentTestFailed()) return;
        Type(pattern);
    }
    QAction* Item() const { return Get<QAction>("mnuRunInstaller"); }
    QPushButton* StopWaiting() const { return Get<QPushButton>("cmdStopWaiting"); }
    QString Status() const { return Get<QLabel>("lblStatus")->text(); }

    // Chooses `file` with `arguments` in the item's dialog, as a user types them; returns
    // once the item's command has returned.
    void Run(const QString& file, const QString& arguments = QString()) {
        ModalAnswer answer([&](QWidget* modal) {
            auto* dialog = qobject_cast<frmRunInstaller*>(modal);
            if (dialog == nullptr) return false;
            dialog->findChild<QLineEdit*>("txtInstallerFile")->setText(file);
            dialog->findChild<QLineEdit*>("txtInstallerArguments")->setText(arguments);
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
            return true;
        });
        QVERIFY(Item()->isEnabled());
        Item()->trigger();
        QVERIFY(answer.Done());
    }
};

// A stand-in Wine: it records its arguments, writes what an installer writes, and runs
// until the test makes the file "release", then exits with status 3.
struct StandInWine {
    TempDir& dir;
    std::string bin = dir.Dir("bin");
    std::string release = dir / "release";
    std::string ended = dir / "ended";
    ScopedEnv path{"PATH", bin + ":/usr/bin:/bin"};
    ScopedEnv prefix{"WINEPREFIX", dir.Dir("prefix")};

    explicit StandInWine(TempDir& d, const std::string& writes) : dir(d) {
        testing::StandInScript(bin + "/wine",
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (dir / "argv") +
                                   "'\n" + writes + "\nwhile [ ! -e '" + release +
                                   "' ]; do sleep 0.05; done\n: > '" + ended + "'\nexit 3");
        // Its prefix settles at once.
        testing::StandInScript(bin + "/wineserver", "exit 0");
    }
    void Release() const { TempDir::Write(release, ""); }
    bool Ended() const { return std::filesystem::exists(ended); }
    QStringList Argv() const {
        return QString::fromStdString(TempDir::Read(dir / "argv")).split('\n', Qt::SkipEmptyParts);
    }
};

// Counts the paints of one widget.
class PaintCounter final : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override { widget_->removeEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) ++count;
        return false;
    }

  private:
    QWidget* widget_;
};

const char* kPattern = "c:\\windows\\*.ini";

// Whether the item, on the window watching kPattern, has run a setup.exe of the test's and
// the stand-in has started it; the stand-in then runs until released.
bool SetupStarted(Rig& rig, const StandInWine& wine) {
    const std::string setup = rig.dir.File("setup/setup.exe", "MZ");
    rig.Load(kPattern);
    rig.Run(QString::fromStdString(setup));
    return !QTest::currentTestFailed() &&
           QTest::qWaitFor([&] { return !wine.Argv().isEmpty(); }, kEventMs);
}

}  // namespace

class TestRunInstaller : public QObject {
    Q_OBJECT

    // The file dialog keeps its state in Qt's own settings: in the test's directory, never
    // in the real home.
    TempDir config_;
    std::optional<ScopedEnv> configHome_;

  private slots:
    void initTestCase() {
        configHome_.emplace("XDG_CONFIG_HOME", config_.Dir("config"));
        ProgramLanguage::FindTranslations(TOLMI_UI_DIR);
    }
    void cleanup() { ProgramLanguage::Apply(Language::Japanese); }

    // The run starts, the program starts and the window shows the wait while it stays
    // free; once the program ends the run stops by itself, its status in the status line.
    void theWindowWaitsAndThenStops() {
        Rig rig;
        StandInWine wine(rig.dir, "printf x > '" + (rig.dir / "c/WINDOWS/NEW.INI") + "'");
        const std::string setup = rig.dir.File("setup/SETUP.EXE", "MZ");
        rig.Load(kPattern);
        QVERIFY(!rig.StopWaiting()->isVisible());

        rig.Run(QString::fromStdString(setup), "/S \"a b\"");
        QCOMPARE(rig.OnOff()->text(), J("中止(&P)"));
        QCOMPARE(rig.Status(), J("インストーラの終了を待っています..."));
        QVERIFY(rig.StopWaiting()->isVisible());
        QCOMPARE(rig.StopWaiting()->text(), J("待つのをやめる(&X)"));
        QVERIFY(!rig.Item()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(wine.Argv(), (QStringList{QString::fromStdString(setup), "/S", "a b"}),
                                  kEventMs);
        // The window paints while the program runs: its thread is not waiting.
        PaintCounter paints(rig.Get<QLabel>("lblStatus"));
        rig.Get<QLabel>("lblStatus")->update();
        QTRY_VERIFY_WITH_TIMEOUT(paints.count > 0, kEventMs);
        QVERIFY(rig.OnOff()->isEnabled());

        wine.Release();
        QTRY_COMPARE_WITH_TIMEOUT(rig.OnOff()->text(), J("開始(&S)"), kEventMs);
        QVERIFY(wine.Ended());
        QCOMPARE(rig.Status(), J("インストーラの終了コード: 3"));
        QVERIFY(!rig.StopWaiting()->isVisible());
        QVERIFY(rig.Item()->isEnabled());
        const QStringList rows = rig.Rows();
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows[0].startsWith(J("追加\tnew.ini\t")), qPrintable(rows[0]));
        // The status is no row's: the clipboard has the rows alone.
        rig.Get<QAction>("mnuClip")->trigger();
        QVERIFY(!QApplication::clipboard()->text().contains(J("終了コード")));
        QVERIFY(QApplication::clipboard()->text().contains(J("new.ini")));
    }

    // 待つのをやめる only stops waiting: the run stays open, the program runs on, and its end
    // stops nothing; the run is stopped by the button.
    void stopWaitingLeavesTheRunOpen() {
        Rig rig;
        StandInWine wine(rig.dir, "");
        const std::string setup = rig.dir.File("setup/setup.msi", "");
        rig.Load(kPattern);
        rig.Run(QString::fromStdString(setup));
        QTRY_COMPARE_WITH_TIMEOUT(wine.Argv(),
                                  (QStringList{"msiexec", "/i", QString::fromStdString(setup)}), kEventMs);
        QVERIFY(rig.StopWaiting()->isVisible());
        QTest::mouseClick(rig.StopWaiting(), Qt::LeftButton);
        QCOMPARE(rig.Status(), J("インストーラの終了を待つのをやめました"));
        QVERIFY(!rig.StopWaiting()->isVisible());
        QCOMPARE(rig.OnOff()->text(), J("中止(&P)"));

        wine.Release();
        QTRY_VERIFY_WITH_TIMEOUT(wine.Ended(), kEventMs);
        QTest::qWait(200);
        QCOMPARE(rig.OnOff()->text(), J("中止(&P)"));
        QCOMPARE(rig.Status(), J("インストーラの終了を待つのをやめました"));

        QTest::mouseClick(rig.OnOff(), Qt::LeftButton);
        QCOMPARE(rig.OnOff()->text(), J("開始(&S)"));
        QCOMPARE(rig.Status(), QString());
    }

    // The button keeps its meaning during the wait: it stops the run now; the program's
    // later end stops nothing and leaves no status behind.
    void theButtonStopsTheRunDuringTheWait() {
        Rig rig;
        StandInWine wine(rig.dir, "");
        QVERIFY(SetupStarted(rig, wine));
        QTest::mouseClick(rig.OnOff(), Qt::LeftButton);
        QCOMPARE(rig.OnOff()->text(), J("開始(&S)"));
        QVERIFY(!rig.StopWaiting()->isVisible());
        QCOMPARE(rig.Status(), QString());
        QVERIFY(rig.Item()->isEnabled());
        const QStringList report = rig.Rows();

        wine.Release();
        QTRY_VERIFY_WITH_TIMEOUT(wine.Ended(), kEventMs);
        // The wait's end has come back to the window, and stopped nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.model.installer.waiting, kEventMs);
        QCOMPARE(rig.OnOff()->text(), J("開始(&S)"));
        QCOMPARE(rig.Rows(), report);
        QCOMPARE(rig.Status(), QString());
    }

    // A box open when the wait ends keeps the stop back until it closes; closing the window
    // during a wait stops the run as the closing does and leaves the program running.
    void aBoxDefersTheStopAndTheCloseEndsTheWait() {
        {
            Rig rig;
            StandInWine wine(rig.dir, "");
            QVERIFY(SetupStarted(rig, wine));
            bool stillRunning = false;
            ModalAnswer report([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (box == nullptr) return false;
                if (!wine.Ended()) {
                    wine.Release();
                    return false;
                }
                // The program has ended; give its wake time to come, then look.
                QTest::qWait(300);
                stillRunning = rig.OnOff()->text() == J("中止(&P)");
                box->accept();
                return true;
            });
            // The picture tells the start time in a box.
            QTest::mouseClick(rig.Get<QWidget>("imgOnOff"), Qt::LeftButton);
            QVERIFY(report.Done());
            QVERIFY(stillRunning);
            QTRY_COMPARE_WITH_TIMEOUT(rig.OnOff()->text(), J("開始(&S)"), kEventMs);
            QCOMPARE(rig.Status(), J("インストーラの終了コード: 3"));
        }
        {
            Rig rig;
            StandInWine wine(rig.dir, "");
            QVERIFY(SetupStarted(rig, wine));
            rig.window->close();
            QVERIFY(rig.model.session.closed);
            QVERIFY(rig.model.session.idle);
            rig.window.reset();
            QVERIFY(!wine.Ended());
            wine.Release();
            QTRY_VERIFY_WITH_TIMEOUT(wine.Ended(), kEventMs);
        }
    }

    // The file dialog fills the field; a cancelled dialog runs nothing; a file that cannot
    // run is said in a box and opens no run.
    void theDialogChoosesAndRefuses() {
        Rig rig;
        StandInWine wine(rig.dir, "");
        const std::string setup = rig.dir.File("setup/setup.exe", "MZ");
        rig.Load(kPattern);

        bool clicked = false, browsed = false, okBeforeAFile = true;
        QString filled;
        ModalAnswer answer([&](QWidget* modal) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* files = qobject_cast<QFileDialog*>(w);
                if (files == nullptr || !files->isVisible()) continue;
                if (browsed) return false;
                // As typed into the dialog's own field, then Enter.
                auto* name = files->findChild<QLineEdit*>("fileNameEdit");
                if (name == nullptr) return false;
                name->setText(QString::fromStdString(setup));
                QTest::keyClick(name, Qt::Key_Return);
                browsed = true;
                return false;
            }
            auto* dialog = qobject_cast<frmRunInstaller*>(modal);
            if (dialog == nullptr) return false;
            if (!clicked) {
                okBeforeAFile = dialog->findChild<QPushButton*>("cmdOK")->isEnabled();
                clicked = true;
                QTimer::singleShot(0, dialog->findChild<QPushButton*>("cmdBrowse"), &QPushButton::click);
                return false;
            }
            if (!browsed) return false;
            filled = dialog->findChild<QLineEdit*>("txtInstallerFile")->text();
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
            return true;
        });
        rig.Item()->trigger();
        QVERIFY(answer.Done());
        QVERIFY(browsed);
        QVERIFY2(!okBeforeAFile, "nothing named yet");
        QCOMPARE(filled, QString::fromStdString(setup));
        QCOMPARE(rig.OnOff()->text(), J("監視(&W)"));
        QVERIFY(wine.Argv().isEmpty());

        QString said;
        ModalAnswer refused([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr) return false;
            said = box->text();
            box->accept();
            return true;
        });
        rig.Run(QString::fromStdString(rig.dir / "setup/gone.exe"));
        QVERIFY(refused.Done());
        QVERIFY2(said.startsWith(J("インストーラを実行できません:\n")), qPrintable(said));
        QVERIFY2(said.contains(J("プログラムが見つかりません")), qPrintable(said));
        QCOMPARE(rig.OnOff()->text(), J("監視(&W)"));
        QVERIFY(!rig.StopWaiting()->isVisible());
    }

    // The item is offered while idle with a pattern, never during a run.
    void theItemFollowsTheRun() {
        Rig rig;
        rig.Load("");
        QVERIFY(!rig.Item()->isEnabled());
        QLineEdit* edit = rig.Get<QComboBox>("cboSchDir")->lineEdit();
        QTest::keyClicks(edit, kPattern);
        QVERIFY(rig.Item()->isEnabled());
        QCOMPARE(rig.Item()->text(), J("インストーラを実行して監視(&N)..."));
        QTest::mouseClick(rig.OnOff(), Qt::LeftButton);
        QVERIFY(!rig.Item()->isEnabled());
        QTest::mouseClick(rig.OnOff(), Qt::LeftButton);
        QVERIFY(rig.Item()->isEnabled());
    }

    // The item, the button and the wait speak the window's language.
    void theControlsSpeakEnglish() {
        Rig rig;
        StandInWine wine(rig.dir, "");
        const std::string setup = rig.dir.File("setup/setup.exe", "MZ");
        rig.Load(kPattern);
        rig.Get<QAction>("mnuEnglish")->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(rig.Item()->text(), J("Ru&n an installer and watch..."));
        QCOMPARE(rig.StopWaiting()->text(), J("Stop wai&ting"));
        ModalAnswer answer([&](QWidget* modal) {
            auto* dialog = qobject_cast<frmRunInstaller*>(modal);
            if (dialog == nullptr) return false;
            const bool english = dialog->windowTitle() == J("Run an installer and watch") &&
                                 dialog->findChild<QPushButton*>("cmdBrowse")->text() == J("&Browse...");
            dialog->findChild<QLineEdit*>("txtInstallerFile")->setText(QString::fromStdString(setup));
            QTest::mouseClick(dialog->findChild<QPushButton*>(english ? "cmdOK" : "cmdCancel"),
                              Qt::LeftButton);
            return true;
        });
        rig.Item()->trigger();
        QVERIFY(answer.Done());
        QCOMPARE(rig.Status(), J("Waiting for the installer to end..."));
        wine.Release();
        QTRY_COMPARE_WITH_TIMEOUT(rig.Status(), J("Installer's exit status: 3"), kEventMs);
        rig.Get<QAction>("mnuJapanese")->trigger();
        QCOMPARE(rig.Status(), J("インストーラの終了コード: 3"));
        QCOMPARE(rig.StopWaiting()->text(), J("待つのをやめる(&X)"));
    }

    // The real installers under the real Wine, on a fresh prefix whose drives the window
    // watches: what each wrote is the report, its status is the status line's.
    void realInstallersUnderWine_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("msi") << "msi";
        QTest::newRow("nsis") << "nsis";
    }
    void realInstallersUnderWine() {
        QFETCH(QString, kind);
        for (const char* tool : {"wine", "wineserver", "wineboot"}) {
            if (!testing::HaveTool(tool))
                QSKIP(qPrintable(QString::fromLatin1(tool) +
                                 " is not installed: the stand-in tests cover the window"));
        }
        TempDir work;
        const testing::TestInstaller installer =
            kind == "msi" ? testing::BuildTestMsi(work) : testing::BuildTestNsis(work);
        if (installer.file.empty()) QSKIP(installer.skipReason.c_str());
        // Nothing of Wine's reaches the real home or the user's prefix.
        ScopedEnv home("HOME", work.Dir("home"));
        ScopedEnv prefixEnv("WINEPREFIX", work / "not-this-prefix");
        ScopedEnv debug("WINEDEBUG", "-all");
        ScopedEnv overrides("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d");
        const WinePrefix prefix(work / "prefix");
        HostProgramRunner runner;
        HostWineServer server(runner);
        {
            ProgramCommand boot;
            boot.program = QStandardPaths::findExecutable("wineboot").toStdString();
            boot.arguments = {"-i"};
            boot.winePrefix = prefix;
            boot.outputToStandardError = true;
            ProgramStart start = runner.Start(boot);
            QVERIFY(start.program);
            QCOMPARE(start.program->Wait(std::chrono::milliseconds(kWineMs), nullptr).end, ProgramEnd{});
            QCOMPARE(server.WaitForEnd(prefix, std::chrono::milliseconds(kWineMs), nullptr),
                     WineServerWait::Ended);
        }
        struct EndServer {
            HostWineServer& server;
            const WinePrefix& prefix;
            ~EndServer() {
                if (server.IsRunning(prefix)) server.End(prefix, std::chrono::seconds(60));
                // Debian's Wine leaves the prefix's private server directory in /tmp.
                const std::string name = TempDir::Read(prefix.dir() + "/wineserver");
                if (!server.IsRunning(prefix) && name.rfind("wine-", 0) == 0 &&
                    name.find('/') == std::string::npos) {
                    std::error_code ec;
                    std::filesystem::remove_all("/tmp/" + name, ec);
                }
            }
        } endServer{server, prefix};
        std::optional<DriveTable> drives = DriveTable::FromWinePrefix(prefix.dir());
        QVERIFY(drives);
        Rig rig(*drives);

        const bool msi = kind == "msi";
        rig.Load(msi ? kPattern : "c:\\program files\\**\\*.*");
        QCOMPARE(rig.OnOff()->text(), J("監視(&W)"));
        rig.Run(QString::fromStdString(installer.file), msi ? "/qn" : "/S");
        QCOMPARE(rig.Status(), J("インストーラの終了を待っています..."));
        QTRY_COMPARE_WITH_TIMEOUT(rig.OnOff()->text(), J("開始(&S)"), kWineMs);
        QCOMPARE(rig.Status(), msi ? J("インストーラの終了コード: 0")
                                   : J("インストーラの終了コード: %1").arg(testing::kNsisExitStatus));
        // The prefix had settled before the stop read the disk.
        QVERIFY(!server.IsRunning(prefix));
        const QStringList rows = rig.Rows();
        const QString added = msi ? J("追加\t") + testing::kMsiIniFile + "\t"
                                  : J("追加\ttolminsis\\installed.txt\t");
        QVERIFY2(std::any_of(rows.begin(), rows.end(),
                             [&](const QString& row) { return row.startsWith(added); }),
                 qPrintable(rows.join('\n')));
        const std::string reg = TempDir::Read(prefix.RegistryFiles()[0]);
        QVERIFY(reg.find(msi ? testing::kMsiRegistryKey : testing::kNsisRegistryKey) !=
                std::string::npos);
        QVERIFY(!std::filesystem::exists(work / "not-this-prefix"));
    }
};

QTEST_MAIN(TestRunInstaller)
#include "tst_runInstaller.moc"
