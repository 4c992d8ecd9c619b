// A monitoring start on N files through the window - the press of cmdOnOff until the list
// is painted - against the bare snapshot and listing (TakeSnapshot + KeepSnapshot with its
// rows) on the same files in the same process.
//   window_bench [N] [REPS]      (defaults 100000 and 5; run it through bench/window.sh)
// Prints: files=N bare=S window=S ratio=X  (best of REPS, seconds; ratio = window / bare)
#include <QApplication>
#include <QEvent>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "monitor/MainWindowModel.h"
#include "monitor/Services.h"
#include "monitor/Snapshot.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/TimeText.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtEventYield.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtMousePointer.h"
#include "platform/scripted/Scripted.h"
#include "ui/frmTolmi.h"

using namespace tolmi;
using Timer = std::chrono::steady_clock;

namespace {

// Notes when the list's viewport has been painted.
class PaintWatch final : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

double Seconds(Timer::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int reps = argc > 2 ? std::atoi(argv[2]) : 5;

    char templ[] = "/tmp/tolmi-window-bench-XXXXXX";
    if (mkdtemp(templ) == nullptr) return 2;
    const std::string root = templ;
    std::filesystem::create_directories(root + "/c/DATA");
    std::filesystem::create_directories(root + "/c/TOLMI");
    for (int i = 0; i < n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/c/DATA/f%07d.txt", i);
        std::ofstream(root + name) << 'x';
    }

    DriveTable drives;
    drives.Set('C', DriveType::Fixed, root + "/c");
    FileSystem fs(drives);
    Profile profile(fs);
    const std::string pattern = "c:\\data\\*.txt";
    const std::string dirPart = "c:\\data\\";

    double bare = 1e9;
    std::size_t listed = 0;
    for (int r = 0; r < reps; ++r) {
        auto t0 = Timer::now();
        Snapshot working = TakeSnapshot(fs, pattern, dirPart);
        Snapshot start;
        std::vector<std::string> rows, hostPaths;
        KeepSnapshot(working, start, rows, &hostPaths);
        bare = std::min(bare, Seconds(Timer::now() - t0));
        listed = rows.size();
    }

    MainWindowModel model;
    frmTolmi* shown = nullptr;
    QtMessageBox box([&model] { return model.caption; });
    QtClipboard clipboard;
    scripted::HelpViewer help;
    QtMousePointer pointer;
    QtEventYield yield([&shown] {
        if (shown) shown->Refresh();
    });
    scripted::Launcher launcher;
    SystemClock clock;
    Services services{fs, profile, box, clipboard, help, pointer, yield, launcher, clock};
    frmTolmi window(model, services);
    shown = &window;
    window.Load({"C:\\TOLMI", ""});
    if (!QTest::qWaitForWindowExposed(&window)) return 2;
    auto* button = window.findChild<QPushButton*>("cmdOnOff");
    auto* list = window.findChild<QListView*>("lstStatus");
    PaintWatch watch;
    list->viewport()->installEventFilter(&watch);
    model.cboSchDirText = pattern;
    model.cmdOnOffEnabled = true;
    window.Refresh();

    double through = 1e9;
    for (int r = 0; r < reps; ++r) {
        QCoreApplication::processEvents();
        watch.painted = false;
        auto t0 = Timer::now();
        QTest::mouseClick(button, Qt::LeftButton);
        while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        through = std::min(through, Seconds(Timer::now() - t0));
        if (model.lstStatusRows.size() != listed) {
            std::fprintf(stderr, "the window listed %zu rows, not %zu\n",
                         model.lstStatusRows.size(), listed);
            return 1;
        }
        QTest::mouseClick(button, Qt::LeftButton);  // the stop, not measured
        QCoreApplication::processEvents();
    }
    window.close();
    std::filesystem::remove_all(root);

    std::printf("files=%d bare=%.4f window=%.4f ratio=%.2f\n", n, bare, through, through / bare);
    return 0;
}
