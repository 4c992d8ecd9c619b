// The windows' positions on a real X server with a window manager that frames a window only
// once it is shown, as desktops do: Xvfb and a stand-in window manager (1 px border, 20 px
// title bar), started by this test. Skipped where Xvfb is not installed.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/MainWindowModel.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/scripted/Scripted.h"
#include "store/StoreServices.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"
#include "ui/frmEditPrg.h"
#include "ui/frmTolmi.h"

using namespace tolmi;
using tolmi::testing::TempDir;

namespace {

constexpr int k = frmTolmi::kTwipsPerPixel;
const QRect kScreen(0, 0, 1280, 1024);
const QMargins kFrame(1, 20, 1, 1);  // what the stand-in window manager adds

// Why the tests cannot run here; empty when the X server and its window manager run.
std::string skipReason;

// As the window system has them (the widget's own copy may lag behind).
QRect Frame(const QWidget& w) {
    return w.windowHandle()->frameGeometry();
}

QMargins MarginsOf(const QWidget& w) {
    const QRect frame = Frame(w);
    const QRect inner = w.windowHandle()->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// One start of the program's main window, with the settings of the drive's C:\TOLMI, on
// scripted services and without the run store.
struct Start : tolmi::testing::Machine {
    MainWindowModel model;
    std::unique_ptr<frmTolmi> window;

    explicit Start(const TempDir& dir) : Machine(dir.Drives()) {
        window = std::make_unique<frmTolmi>(model, services);
        window->Load({"C:\\TOLMI", ""});
    }
    ~Start() {
        if (window) window->close();
    }
};

// A child process by its id, ended when the test program ends.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// The line the child writes first on `fd`, or empty when it writes none.
std::string FirstLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

// Starts `args` with the descriptor `outFd` (its standard output, or one it is told of) on
// a pipe, and returns the pipe's reading end. The child dies with this program, even when
// this one is killed, so that no X server outlives the test. Called before any thread runs.
int Spawn(Child& child, const std::vector<std::string>& args, int outFd) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    std::vector<std::string> words = args;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    child.pid = ::fork();
    if (child.pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::close(pipeFds[0]);
        if (pipeFds[1] != outFd) {
            ::dup2(pipeFds[1], outFd);
            ::close(pipeFds[1]);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (child.pid < 0) {
        ::close(pipeFds[0]);
        return -1;
    }
    return pipeFds[0];
}

}  // namespace

class TestFramedWindows : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        if (!skipReason.empty()) QSKIP(skipReason.c_str());
    }

    void theScreenIsTheServers() {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), kScreen);
    }

    // The position saved at the close is the one the next start puts the frame at: it
    // stays put over close and start, the window framed each time only once shown.
    void aPositionSurvivesCloseAndStart() {
        TempDir dir;
        dir.File("c/TOLMI/tolmi.ini", "[Window]\r\nPosX=4500\r\nPosY=4500\r\n");
        for (int cycle = 0; cycle < 4; ++cycle) {
            {
                Start start(dir);
                QVERIFY(QTest::qWaitForWindowExposed(start.window.get()));
                QTRY_COMPARE(MarginsOf(*start.window), kFrame);
                QTRY_COMPARE(Frame(*start.window).topLeft(), QPoint(300, 300));
                QTest::qWait(100);  // nothing moves it later
                QCOMPARE(Frame(*start.window).topLeft(), QPoint(300, 300));
                start.window->close();
            }
            const std::string settings = TempDir::Read(dir / "c/TOLMI/tolmi.ini");
            QVERIFY2(settings.find("PosX=4500\r\n") != std::string::npos, settings.c_str());
            QVERIFY2(settings.find("PosY=4500\r\n") != std::string::npos, settings.c_str());
        }
    }

    // Without a stored position the frame is placed by its real outer size.
    void theDefaultPositionUsesTheRealFrame() {
        TempDir dir;
        dir.Dir("c/TOLMI");
        Start start(dir);
        QVERIFY(QTest::qWaitForWindowExposed(start.window.get()));
        QTRY_COMPARE(MarginsOf(*start.window), kFrame);
        const QSize frame = Frame(*start.window).size();
        const QPoint expected((kScreen.width() * k - frame.width() * k) / 2 / k,
                              (kScreen.height() * k - frame.height() * k) / 3 / k);
        QTRY_COMPARE(Frame(*start.window).topLeft(), expected);
    }

    // PosX=17700 PosY=14700 leaves a small corner on the screen: the window comes back whole.
    void aWindowOutOfReachComesWholeOntoTheScreen() {
        TempDir dir;
        dir.File("c/TOLMI/tolmi.ini", "[Window]\r\nPosX=17700\r\nPosY=14700\r\n");
        Start start(dir);
        QVERIFY(QTest::qWaitForWindowExposed(start.window.get()));
        QTRY_COMPARE(MarginsOf(*start.window), kFrame);
        const QSize frame = Frame(*start.window).size();
        QTRY_COMPARE(Frame(*start.window).topLeft(),
                     QPoint(kScreen.width() - frame.width(), kScreen.height() - frame.height()));
    }

    // The editor dialog is centred by its frame, title bar included.
    void theEditorDialogIsCentredByItsFrame() {
        MainWindowModel model;
        scripted::HelpViewer help;
        for (int visit = 0; visit < 2; ++visit) {
            frmEditPrg dlg(model, help);
            dlg.open();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            QTRY_COMPARE(MarginsOf(dlg), kFrame);
            const QSize frame = Frame(dlg).size();
            const QPoint expected((kScreen.width() * k - frame.width() * k) / 2 / k,
                                  (kScreen.height() * k - frame.height() * k) / 2 / k);
            QTRY_COMPARE(Frame(dlg).topLeft(), expected);
            dlg.reject();
        }
    }
};

int main(int argc, char** argv) {
    Child server;
    Child windowManager;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const std::string wm = std::string(TOLMI_TOOLS_DIR) + "/frame_wm";
    if (xvfb.isEmpty()) {
        skipReason = "Xvfb is not installed (apt-get install xvfb)";
    } else if (!std::filesystem::exists(wm)) {
        skipReason = "the stand-in window manager was not built (no xcb headers)";
    } else {
        // Xvfb picks a free display itself and names it on the descriptor it is given.
        const int fd = Spawn(server,
                             {xvfb.toStdString(), "-displayfd", "3", "-screen", "0", "1280x1024x24",
                              "-nolisten", "tcp", "-noreset"},
                             3);
        const std::string display = fd >= 0 ? FirstLine(fd) : "";
        if (fd >= 0) ::close(fd);
        if (display.empty()) {
            skipReason = "Xvfb did not start";
        } else {
            ::setenv("DISPLAY", (":" + display).c_str(), 1);
            const int out = Spawn(windowManager, {wm}, 1);
            const std::string ready = out >= 0 ? FirstLine(out) : "";
            if (out >= 0) ::close(out);
            if (ready != "ready") skipReason = "the stand-in window manager did not start";
        }
    }
    ::unsetenv("WAYLAND_DISPLAY");
    qputenv("QT_QPA_PLATFORM", skipReason.empty() ? "xcb" : "offscreen");
    int rc;
    {
        QApplication app(argc, argv);
        TestFramedWindows test;
        rc = QTest::qExec(&test, argc, argv);
    }
    return rc;
}

#include "tst_framedWindows.moc"
