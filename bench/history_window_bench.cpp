// The history window as the user opens it: on a history that `history_bench make` wrote into
// DIR (its program directory), the time from the command to the window painted with every
// run listed.
//   history_window_bench DIR [REPS]   (default 5; see bench/history_window.sh)
// Prints: runs=N open_median=S open_best=S
// And the comparison window of runs A and B as its button opens it: the time from the
// command (both runs read, compared) to its list painted; beside it, for reference, the time
// two runs take to open whole, as the window read them before it read their rows as views.
//   history_window_bench compare DIR A B [REPS]   (default 5; see bench/history.sh)
// Prints: lines=N median_seconds=S best_seconds=S whole_open_seconds=S
#include <QApplication>
#include <QEvent>
#include <QTreeView>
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
#include "ui/frmCompare.h"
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

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int Compare(const MainWindowModel& model, StoreServices& services, const RunHistory& history,
            std::uint32_t a, std::uint32_t b, int reps) {
    std::vector<double> times, whole;
    std::size_t lines = 0;
    // The program's windows are up when the user compares: a list painted once beforehand,
    // so that what is timed is the comparison's, not the first paint of the process.
    {
        QTreeView warm;
        PaintWatch watch;
        warm.viewport()->installEventFilter(&watch);
        warm.show();
        while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    for (int r = 0; r < reps; ++r) {
        const auto start = Timer::now();
        std::string why;
        std::shared_ptr<const ComparedRuns> runs =
            ComparedRuns::Open(HistorySource::Own, model, services, a, b, &why);
        if (!runs || runs->Refused()) {
            std::fprintf(stderr, "runs %u and %u do not compare\n", a, b);
            return 1;
        }
        {
            frmCompare window(runs, model, services);
            auto* list = window.findChild<QTreeView*>(QStringLiteral("lstCompare"));
            PaintWatch watch;
            list->viewport()->installEventFilter(&watch);
            window.show();
            while (!watch.painted) QApplication::processEvents(QEventLoop::AllEvents, 10);
            times.push_back(std::chrono::duration<double>(Timer::now() - start).count());
            lines = runs->Comparison().lines.size();
            window.close();
        }
        const auto before = Timer::now();
        const HistoryOpen openedA = history.Open(a);
        const HistoryOpen openedB = history.Open(b);
        whole.push_back(std::chrono::duration<double>(Timer::now() - before).count());
        if (!openedA.ok() || !openedB.ok()) return 1;
    }
    std::printf("lines=%zu median_seconds=%.6f best_seconds=%.6f whole_open_seconds=%.6f\n", lines,
                Median(times), *std::min_element(times.begin(), times.end()), Median(whole));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool compare = argc > 1 && std::string(argv[1]) == "compare";
    if (argc < 2 || (compare && argc < 5)) {
        std::fprintf(stderr, "usage: history_window_bench DIR [REPS] | compare DIR A B [REPS]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const std::string dir = argv[compare ? 2 : 1];
    const int repsAt = compare ? 5 : 2;
    const int reps = argc > repsAt ? std::max(1, std::atoi(argv[repsAt])) : 5;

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
    if (compare) {
        const RunHistory history(files, dir);
        return Compare(model, services, history, static_cast<std::uint32_t>(std::atoi(argv[3])),
                       static_cast<std::uint32_t>(std::atoi(argv[4])), reps);
    }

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
