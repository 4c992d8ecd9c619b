// The history window as the user opens it: on a history that `history_bench make` wrote into
// DIR (its program directory), the time from the command to the window painted with every
// run listed.
//   history_window_bench DIR [REPS]   (default 5; see bench/history_window.sh)
// Prints: runs=N open_median=S open_best=S
#include <QApplication>
#include <QEvent>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/MainWindowModel.h"
#include "store/StoreServices.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Profile.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtEventYield.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtMousePointer.h"
#include "platform/scripted/Scripted.h"
#include "store/RunStore.h"
#include "ui/frmHistory.h"

using namespace tolmi;
using Timer = std::chrono::steady_clock;

namespace {

// Notes the first paint of the list's rows.
class PaintWatch final : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: history_window_bench DIR [REPS]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const std::string dir = argv[1];
    const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    FileSystem fs{DriveTable{}};
    Profile profile{fs};
    MainWindowModel model;
    QtMessageBox box{[] { return std::string(); }, [] {}};
    QtClipboard clipboard;
    scripted::HelpViewer help;
    QtMousePointer pointer;
    QtEventYield yield{[] {}};
    scripted::Launcher launcher;
    scripted::Clock clock;
    HostCompressedFiles files;
    RunStore store(files, dir);
    StoreServices services{{fs, profile, box, clipboard, help, pointer, yield, launcher, clock}, &store};

    std::vector<double> times;
    int runs = 0;
    for (int r = 0; r < reps; ++r) {
        const auto start = Timer::now();
        frmHistory window(HistorySource::Own, model, services);
        auto* list = window.findChild<QTreeWidget*>(QStringLiteral("lstRuns"));
        PaintWatch watch;
        list->viewport()->installEventFilter(&watch);
        window.show();
        while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 10);
        times.push_back(std::chrono::duration<double>(Timer::now() - start).count());
        runs = list->topLevelItemCount();
        window.close();
    }
    std::sort(times.begin(), times.end());
    std::printf("runs=%d open_median=%.4f open_best=%.4f\n", runs, times[times.size() / 2],
                times.front());
    return 0;
}
