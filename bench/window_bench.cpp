// A monitoring run on the files of DIR (mapped as drive D:, pattern d:\*.txt), either
// through the main window or bare, in the same steps:
//   window_bench DIR [REPS] [window|store|nocopies|bare]  (defaults 5 and window; see
//                                                          bench/window.sh)
//
// window:   the press of cmdOnOff that starts, until the list has been painted, and the
//           press that stops, until the report has been painted (the paint included: the
//           clock stops once the event that painted the list has been handled). No run
//           store, as in a later copy of the program.
// store:    the same as the first copy of the program runs it: with the run store in the
//           program directory (a temporary one beside the data), at the default settings.
// nocopies: the same with 変更内容を保存 switched off: the run store keeps the run alone.
// bare:     the same work without the window: TakeSnapshot + KeepSnapshot with its listing
//           rows for the start, TakeSnapshot + CompareSnapshots for the stop.
// Between a start and its stop every hundredth file gets a new modification time, so that
// the stop has a report of 1 % of the files to show.
//
// Prints: files=N mode=M start_median=S start_best=S stop_median=S stop_best=S
//         [longest_unpainted=S] peak_kb=K
// longest_unpainted is the longest time during a press in which the window painted nothing.
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <QApplication>
#include <QEvent>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/MainWindowModel.h"
#include "app/WindowView.h"
#include "monitor/Report.h"
#include "monitor/Snapshot.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Profile.h"
#include "platform/TimeText.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtEventYield.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtMousePointer.h"
#include "platform/scripted/Scripted.h"
#include "store/RunStore.h"
#include "store/StoreServices.h"
#include "ui/frmTolmi.h"

using namespace tolmi;
using Timer = std::chrono::steady_clock;

namespace {

double Seconds(Timer::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Notes every paint of a widget of the window, and whether the list or the message label
// that stands in its place has been painted since the last Start with the outcome of the
// press (not with the count of files read while the snapshot is taken).
class PaintWatch final : public QObject {
  public:
    QObject* list = nullptr;
    QObject* message = nullptr;
    bool painted = false;
    bool timing = false;
    bool progress = false;  // the window is painted during a snapshot
    Timer::time_point last;
    Timer::time_point pressed;
    double longestGap = 0;
    double gapFrom = 0;  // where the longest gap began, seconds into its press
    double gapPress = 0;  // and how long that press took

    void Start() {
        painted = false;
        timing = true;
        last = pressed = Timer::now();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (timing && event->type() == QEvent::Paint) {
            const auto now = Timer::now();
            if (Seconds(now - last) > longestGap) {
                longestGap = Seconds(now - last);
                gapFrom = Seconds(last - pressed);
                gapPress = -1;
            }
            last = now;
            if (!progress && (watched == list || watched == message)) painted = true;
        }
        return false;
    }
};

// Gives every hundredth file of the directory a new time, different at every round.
void ChangeOnePercent(const std::string& dir, int round) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().string());
    }
    std::sort(names.begin(), names.end());
    // A time the changed files do not have yet, whichever process changed them last: two
    // processes of one round share the files and may well start in the same second.
    struct stat now {};
    const time_t was = names.empty() || stat(names[0].c_str(), &now) != 0 ? 0 : now.st_mtime;
    const time_t t = std::max<time_t>(was + 1, 1'500'000'000 + round * 1000);
    for (std::size_t i = 0; i < names.size(); i += 100) {
        utimbuf times{t, t};
        utime(names[i].c_str(), &times);
    }
}

// The window's yield, telling the watch which paints show a snapshot's progress.
class WatchedYield final : public EventYield {
  public:
    WatchedYield(QtEventYield& yield, PaintWatch& watch) : yield_(yield), watch_(watch) {}
    void DoEvents() override { yield_.DoEvents(); }
    void PaintNow() override {
        watch_.progress = true;
        yield_.PaintNow();
        watch_.progress = false;
    }

  private:
    QtEventYield& yield_;
    PaintWatch& watch_;
};

struct Figures {
    std::vector<double> start, stop;
};

void Print(int files, const char* mode, Figures f, double longestGap) {
    std::sort(f.start.begin(), f.start.end());
    std::sort(f.stop.begin(), f.stop.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "files=%d mode=%s start_median=%.4f start_best=%.4f stop_median=%.4f "
        "stop_best=%.4f",
        files, mode, f.start[f.start.size() / 2], f.start.front(), f.stop[f.stop.size() / 2],
        f.stop.front());
    if (longestGap >= 0) std::printf(" longest_unpainted=%.4f", longestGap);
    std::printf(" peak_kb=%ld\n", usage.ru_maxrss);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [REPS] [window|store|nocopies|bare]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string data = argv[1];
    const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string mode = argc > 3 ? argv[3] : "window";
    const bool bare = mode == "bare";
    const bool withStore = mode == "store" || mode == "nocopies";
    if (!bare && !withStore && mode != "window") {
        std::fprintf(stderr, "unknown mode: %s\n", mode.c_str());
        return 2;
    }
    std::size_t files = 0;
    for (auto it = std::filesystem::directory_iterator(data);
         it != std::filesystem::directory_iterator(); ++it) {
        ++files;
    }

    // The program directory lies where TMPDIR says, on the disk of the data as a rule; or
    // where WINDOW_BENCH_ROOT says, kept from one process to the next, so that each start
    // replaces the run the last process left, as a user's starts do.
    const char* keptRoot = std::getenv("WINDOW_BENCH_ROOT");
    std::string root;
    if (keptRoot != nullptr && *keptRoot != '\0') {
        root = keptRoot;
    } else {
        std::string templ = (std::filesystem::temp_directory_path() / "tolmi-window-bench-XXXXXX");
        if (mkdtemp(templ.data()) == nullptr) return 2;
        root = templ;
    }
    std::filesystem::create_directories(root + "/c/TOLMI");
    if (mode == "nocopies") {
        FILE* ini = std::fopen((root + "/c/TOLMI/tolmi.ini").c_str(), "wb");
        if (ini == nullptr) return 2;
        std::fputs("[Store]\r\nKeepCopies=0\r\n", ini);
        std::fclose(ini);
    }
    DriveTable drives;
    drives.Set('C', DriveType::Fixed, root + "/c");
    drives.Set('D', DriveType::Fixed, data);
    FileSystem fs(drives);
    const std::string pattern = "d:\\*.txt";
    const std::string dirPart = "d:\\";
    Figures figures;
    int status = 0;

    if (bare) {
        for (int r = 0; r < reps; ++r) {
            auto t0 = Timer::now();
            Snapshot working = TakeSnapshot(fs, pattern, dirPart);
            Snapshot start;
            StatusRows rows;
            KeepSnapshot(working, start, rows);
            figures.start.push_back(Seconds(Timer::now() - t0));
            if (rows.size() != files) status = 1;

            ChangeOnePercent(data, r);
            t0 = Timer::now();
            Snapshot stop = TakeSnapshot(fs, pattern, dirPart);
            StatusRows report;
            CompareSnapshots(stop, start, report);
            figures.stop.push_back(Seconds(Timer::now() - t0));
            if (report.empty()) status = 1;
        }
        if (keptRoot == nullptr) std::filesystem::remove_all(root);
        Print(static_cast<int>(files), "bare", figures, -1);
        return status;
    }

    QApplication app(argc, argv);
    Profile profile(fs);
    MainWindowModel model;
    frmTolmi* shown = nullptr;
    QtMessageBox box([&model] { return ViewOf(model).title; });
    QtClipboard clipboard;
    scripted::HelpViewer help;
    QtMousePointer pointer;
    QtEventYield qtYield([&shown] {
        if (shown) shown->Refresh();
    });
    PaintWatch watch;
    WatchedYield yield(qtYield, watch);
    scripted::Launcher launcher;
    SystemClock clock;
    StoreServices services{{fs, profile, box, clipboard, help, pointer, yield, launcher, clock}};
    HostCompressedFiles compressed;
    RunStore store(compressed, root + "/c/TOLMI");
    if (withStore) services.store = &store;
    {
        frmTolmi window(model, services);
        shown = &window;
        window.Load({"C:\\TOLMI", ""});
        if (!QTest::qWaitForWindowExposed(&window)) return 2;
        auto* button = window.findChild<QPushButton*>("cmdOnOff");
        watch.list = window.findChild<QListView*>("lstStatus")->viewport();
        watch.message = window.findChild<QWidget*>("lblMessage");
        app.installEventFilter(&watch);
        model.input.patternText = pattern;
        window.Refresh();

        // One press and the wait for its list or report to be painted.
        auto press = [&] {
            QCoreApplication::processEvents();
            watch.Start();
            auto t0 = Timer::now();
            QTest::mouseClick(button, Qt::LeftButton);
            while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const double took = Seconds(Timer::now() - t0);
            if (watch.gapPress < 0) watch.gapPress = took;
            watch.timing = false;
            return took;
        };
        for (int r = 0; r < reps; ++r) {
            figures.start.push_back(press());
            if (model.session.rows.size() != files) {
                std::fprintf(stderr, "the window listed %zu rows, not %zu\n",
                             model.session.rows.size(), files);
                status = 1;
            }
            ChangeOnePercent(data, r);
            figures.stop.push_back(press());
            if (model.session.rows.empty()) status = 1;
        }
        window.close();
        app.removeEventFilter(&watch);
        if (withStore && !store.HasRun()) {
            std::fprintf(stderr, "the run store holds no run\n");
            status = 1;
        }
        Print(static_cast<int>(files), mode.c_str(), figures, watch.longestGap);
        std::printf("longest_gap_from=%.4f of_press=%.4f\n", watch.gapFrom, watch.gapPress);
    }
    if (keptRoot == nullptr) std::filesystem::remove_all(root);
    return status;
}
