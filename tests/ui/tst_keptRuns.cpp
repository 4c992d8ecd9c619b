// The windows of kept runs driven through their real widgets: the history, the comparison of
// two runs, the export of a report and the hook's history read only, on real runs of the real
// window (and of the real tolmi-cli) in temporary stores mapped through a drive table.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "app/ComparedRuns.h"
#include "app/MainWindowModel.h"
#include "app/ReportExport.h"
#include "app/WindowView.h"
#include "monitor/ReportText.h"
#include "store/StoreServices.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/QtEventYield.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtMousePointer.h"
#include "platform/scripted/Scripted.h"
#include "store/RunHistory.h"
#include "store/RunStore.h"
#include "tests/TempDir.h"
#include "ui/ComparisonLineModel.h"
#include "ui/frmCompare.h"
#include "ui/frmDiff.h"
#include "ui/frmHistory.h"
#include "ui/frmTolmi.h"
#include "tests/ui/WindowRig.h"
#include "tests/ui/WidgetText.h"

using namespace tolmi;
using tolmi::testing::BoxAnswerer;
using tolmi::testing::TempDir;
using tolmi::testing::WindowRig;
using tolmi::testing::widgets::J;

namespace {

// Runs `act` on the first modal window of type W that opens from now on (once), from a timer,
// so that the step that opens it can wait in its own event loop meanwhile.
template <typename W>
class WhenOpen {
  public:
    explicit WhenOpen(std::function<void(W*)> act) : act_(std::move(act)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
            if (w == nullptr || done_) return;
            done_ = true;
            timer_.stop();
            act_(w);
        });
        timer_.start();
    }
    bool Done() const { return done_; }

  private:
    std::function<void(W*)> act_;
    bool done_ = false;
    QTimer timer_;
};

// The program on a drive C: in a temporary directory, installed in C:\TOLMI, with its run
// store and so its history.
struct Rig : WindowRig<> {
    Rig() {
        // No hook's store unless a test makes one.
        model.shown.systemStoreDir = dir / "no-system-store";
    }
    // One run of `pattern` with `during` done between its start and its stop; the clock
    // moves on, so that every run has moments of its own.
    void Run(const QString& pattern, const std::function<void()>& during) {
        Type(pattern);
        clock.now += 60;
        Press();
        during();
        clock.now += 60;
        Press();
        QVERIFY(!window->windowTitle().startsWith(J("トルミ - ")));
    }

    void SelectRow(int row) {
        List()->selectionModel()->setCurrentIndex(List()->model()->index(row, 0),
                                                  QItemSelectionModel::ClearAndSelect);
    }

    RunHistory History() { return RunHistory(compressed, dir / "c/TOLMI"); }

    // The program ended and started again over the same program directory: a new model and
    // window, the store given up and claimed again as a new process claims it.
    void Restart() {
        Close();
        store.Withdraw();
        store.Rejoin();
        model = MainWindowModel();
        model.shown.systemStoreDir = dir / "no-system-store";
        Load();
    }

    // Opens the history window (Ctrl+H) and runs `act` on it; the window is closed after
    // unless `act` closed it.
    void WithHistory(const std::function<void(frmHistory*)>& act, const char* item = "mnuHistory") {
        WhenOpen<frmHistory> open([&](frmHistory* h) {
            act(h);
            if (h->isVisible()) h->reject();
        });
        if (std::string(item) == "mnuHistory") {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
        } else {
            QVERIFY(Action(item)->isEnabled());
            Action(item)->trigger();
        }
        QTRY_VERIFY(open.Done());
    }
};

QTreeWidget* Runs(frmHistory* h) {
    return h->findChild<QTreeWidget*>("lstRuns");
}
QPushButton* Button(QWidget* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(name);
    if (b == nullptr) qFatal("no button %s", name);
    return b;
}
// Selects the runs of the history window by their numbers.
void SelectRuns(frmHistory* h, std::set<std::uint32_t> numbers) {
    QTreeWidget* list = Runs(h);
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (numbers.count(item->data(0, Qt::UserRole).toUInt())) item->setSelected(true);
    }
}

// Chooses `path` with the name filter at `filter` in the file dialog that opens next: the
// name typed into its field until the field keeps it (the dialog fills it in as its
// directory loads), then accepted.
class FileDialogAnswer {
  public:
    FileDialogAnswer(const std::string& path, int filter)
        : path_(QString::fromStdString(path)), filter_(filter) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    bool Done() const { return done_; }

  private:
    void Poll() {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (d == nullptr || done_ || !d->isVisible()) return;
        auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
        if (edit == nullptr) qFatal("no file name field");
        if (d->selectedNameFilter() != d->nameFilters().at(filter_)) {
            d->selectNameFilter(d->nameFilters().at(filter_));
            kept_ = 0;
        }
        if (edit->text() != path_) {
            edit->setText(path_);
            kept_ = 0;
            return;
        }
        if (++kept_ < 3) return;
        done_ = true;
        timer_.stop();
        static_cast<QDialog*>(d)->accept();
    }
    QString path_;
    int filter_;
    int kept_ = 0;
    bool done_ = false;
    QTimer timer_;
};

// The bytes tolmi-cli prints for `args` on the rig's store.
QByteArray Cli(const Rig& rig, const std::string& store, const QStringList& args, int* status = nullptr) {
    const std::string drives = rig.dir.File(
        "drives.ini", "[Drives]\nC=fixed " + rig.dir.Dir("c") + "\n[Windows]\nDirectory=C:\\WINDOWS\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TOLMI_DRIVES", QString::fromStdString(drives));
    env.insert("XDG_DATA_HOME", QString::fromStdString(rig.dir.Dir("home")));
    p.setProcessEnvironment(env);
    p.start(TOLMI_CLI, QStringList{"--store", QString::fromStdString(store)} + args);
    if (!p.waitForFinished(60000)) qWarning("tolmi-cli did not end");
    if (status) *status = p.exitCode();
    return p.readAllStandardOutput();
}

// Every file below `dir` with its size and time: what a reader must leave as it was.
QStringList Listing(const std::string& dir) {
    QStringList out;
    QDirIterator it(QString::fromStdString(dir), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        out << info.filePath() + " " + QString::number(info.size()) + " " +
                   QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    out.sort();
    return out;
}

// The access keys of captions: each letter after an "&".
QStringList Keys(const QStringList& captions) {
    QStringList keys;
    for (const QString& c : captions) {
        const qsizetype at = c.indexOf('&');
        if (at >= 0 && at + 1 < c.size() && c[at + 1] != '&') keys << c.mid(at + 1, 1).toUpper();
    }
    return keys;
}
bool Unique(const QStringList& keys) {
    return QSet<QString>(keys.begin(), keys.end()).size() == keys.size();
}

// Two runs on C:\DATA whose comparison has a line of every code:
//   x.ini added in both, another build (~); s.ini added in both alike (=);
//   y.ini updated in A, added in B (≠); z.ini only in A (<); w.ini only in B (>);
//   u.ini updated in both, another time each (~), and so an exclude candidate.
void RunsOfEveryCode(Rig& rig) {
    const std::string y = rig.dir.File("c/DATA/y.ini", "y=0\r\n");
    const std::string z = rig.dir.File("c/DATA/z.ini", "z\r\n");
    const std::string u = rig.dir.File("c/DATA/u.ini", "[u]\r\nkey=1\r\nother=1\r\n");
    TempDir::SetTime(y, 1'600'000'000);
    TempDir::SetTime(z, 1'600'000'000);
    TempDir::SetTime(u, 1'600'000'000);
    rig.Run("C:\\DATA\\*.INI", [&] {
        TempDir::SetTime(rig.dir.File("c/DATA/x.ini", "x=1\r\n"), 1'600'001'000);
        TempDir::SetTime(rig.dir.File("c/DATA/s.ini", "s\r\n"), 1'600'002'000);
        rig.dir.File("c/DATA/y.ini", "y=1\r\n");
        TempDir::SetTime(y, 1'600'003'000);
        std::filesystem::remove(z);
        rig.dir.File("c/DATA/u.ini", "[u]\r\nkey=2\r\nother=1\r\n");
        TempDir::SetTime(u, 1'600'004'000);
    });
    // Back to the start for the second install.
    std::filesystem::remove(rig.dir / "c/DATA/x.ini");
    std::filesystem::remove(rig.dir / "c/DATA/s.ini");
    std::filesystem::remove(y);
    rig.Run("C:\\DATA\\*.INI", [&] {
        TempDir::SetTime(rig.dir.File("c/DATA/x.ini", "x=2\r\n"), 1'600'001'500);
        TempDir::SetTime(rig.dir.File("c/DATA/s.ini", "s\r\n"), 1'600'002'000);
        TempDir::SetTime(rig.dir.File("c/DATA/y.ini", "y=2\r\n"), 1'600'003'000);
        rig.dir.File("c/DATA/w.ini", "w\r\n");
        rig.dir.File("c/DATA/u.ini", "[u]\r\nkey=3\r\nother=1\r\n");
        TempDir::SetTime(u, 1'600'005'000);
    });
}

}  // namespace

class TestKeptRuns : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!w->isVisible());
    }

    // The three items in オプション, their keys unique in the menu, Ctrl+H on the history;
    // the export only once a run has stopped; the hook's history only where its store is.
    void menuItemsAndTheirKeys() {
        Rig rig;
        rig.Load();
        QCOMPARE(rig.Action("mnuHistory")->text(), J("監視の履歴(&H)..."));
        QCOMPARE(rig.Action("mnuHistory")->shortcut(), QKeySequence("Ctrl+H"));
        QCOMPARE(rig.Action("mnuExport")->text(), J("報告を書き出す(&P)..."));
        QCOMPARE(rig.Action("mnuSystemHistory")->text(), J("システムの変更履歴(&Z)..."));
        QVERIFY(rig.Action("mnuHistory")->isEnabled());
        QVERIFY(!rig.Action("mnuExport")->isEnabled());
        QVERIFY(!rig.Action("mnuSystemHistory")->isEnabled());
        for (QAction* top : rig.window->menuBar()->actions()) {
            QStringList captions;
            for (QAction* item : top->menu()->actions())
                if (!item->isSeparator()) captions << item->text();
            QVERIFY2(Unique(Keys(captions)), qPrintable(captions.join(" ")));
        }
        rig.dir.File("c/DATA/a.ini", "a");
        rig.Run("C:\\DATA\\*.INI", [&] { rig.dir.File("c/DATA/b.ini", "b"); });
        QVERIFY(rig.Action("mnuExport")->isEnabled());
        // The hook's store appears: the menu looks again as it opens.
        rig.model.shown.systemStoreDir = rig.dir.Dir("system-store");
        emit rig.Get<QMenu>("mnuOption")->aboutToShow();
        QVERIFY(rig.Action("mnuSystemHistory")->isEnabled());
    }

    // The shown run exported in each form: the text and the JSON as tolmi-cli gives them for
    // the same run, the page well formed without a script, the patch turning the start into
    // the stop byte for byte, from the run's own copies although the file changed since.
    void exportWritesTheShownRunInEachForm() {
        Rig rig;
        const std::string winIni = rig.dir.File("c/DATA/win.ini", "[a]\r\nkey=1\r\nx=1\r\n");
        TempDir::SetTime(winIni, 1'600'000'000);
        rig.dir.File("c/DATA/gone.ini", "g");
        rig.Load();
        rig.Run("C:\\DATA\\*.INI", [&] {
            rig.dir.File("c/DATA/win.ini", "[a]\r\nkey=2\r\nx=1\r\n");
            TempDir::SetTime(winIni, 1'600'000'100);
            std::filesystem::remove(rig.dir / "c/DATA/gone.ini");
            rig.dir.File("c/DATA/<script>.ini", "s");
        });
        QCOMPARE(rig.Rows().size(), 3);
        // Changed again after the stop: the export still tells the stop's state.
        rig.dir.File("c/DATA/win.ini", "[a]\r\nkey=LATER\r\n");

        const std::string out = rig.dir.Dir("out");
        struct Form {
            const char* file;
            int filter;
        } forms[] = {{"report.txt", 0}, {"report.json", 1}, {"report.html", 2}, {"report", 3}};
        for (const Form& f : forms) {
            FileDialogAnswer answer(out + "/" + f.file, f.filter);
            rig.Action("mnuExport")->trigger();
            QTRY_VERIFY(answer.Done());
        }
        const std::string store = rig.dir / "c/TOLMI";
        const std::uint32_t number = rig.model.session.store.historyNumber;
        QVERIFY(number != 0);
        const QString run = QString::number(number);
        QCOMPARE(QByteArray::fromStdString(TempDir::Read(out + "/report.txt")),
                 Cli(rig, store, {"export", run, "--format", "text"}));
        QCOMPARE(QByteArray::fromStdString(TempDir::Read(out + "/report.json")),
                 Cli(rig, store, {"export", run, "--format", "json"}));
        QVERIFY(TempDir::Read(out + "/report.json").find("\"version\"") != std::string::npos);

        // The page: well formed, no script element, the odd name shown as text.
        QXmlStreamReader page(QByteArray::fromStdString(TempDir::Read(out + "/report.html")));
        bool named = false;
        while (!page.atEnd()) {
            page.readNext();
            if (page.isStartElement()) QVERIFY(page.name().compare(QLatin1String("script"), Qt::CaseInsensitive) != 0);
            if (page.isCharacters() && page.text().contains(QLatin1String("<script>.ini"))) named = true;
        }
        QVERIFY2(!page.hasError(), qPrintable(page.errorString()));
        QVERIFY(named);

        // No ending: the filter's is added. Applied to the start's file it gives the stop's.
        const std::string patchFile = out + "/report.diff";
        QVERIFY(std::filesystem::exists(patchFile));
        const std::string before = rig.dir.Dir("before");
        rig.dir.File("before/win.ini", "[a]\r\nkey=1\r\nx=1\r\n");
        QProcess patch;
        patch.setWorkingDirectory(QString::fromStdString(before));
        patch.setStandardInputFile(QString::fromStdString(patchFile));
        patch.start("patch", {"-p0", "--quiet"});
        if (!patch.waitForStarted(10000)) QSKIP("patch is not installed");
        QVERIFY(patch.waitForFinished(30000));
        QCOMPARE(patch.exitCode(), 0);
        QCOMPARE(TempDir::Read(before + "/win.ini"), std::string("[a]\r\nkey=2\r\nx=1\r\n"));
    }

    // A directory that cannot be written is told in a box, and nothing is left there; a
    // link in the file's place is replaced, never written through.
    void exportFailureIsToldAndNothingIsHalfWritten() {
        Rig rig;
        rig.dir.File("c/DATA/a.ini", "a");
        rig.Load();
        rig.Run("C:\\DATA\\*.INI", [&] { rig.dir.File("c/DATA/b.ini", "b"); });

        const std::string file = rig.dir.File("not-a-directory", "x");
        for (const std::string& target : {rig.dir / "missing/report.txt", file + "/report.txt"}) {
            BoxAnswerer boxes({QMessageBox::Ok});
            FileDialogAnswer answer(target, 0);
            rig.Action("mnuExport")->trigger();
            QTRY_COMPARE(boxes.Pending(), std::size_t{0});
            QCOMPARE(boxes.seen.size(), 1);
            QVERIFY2(boxes.seen.front().contains(J("報告を書き出せませんでした:\n") +
                                                 QString::fromStdString(target) + "\n"),
                     qPrintable(boxes.seen.front()));
            QVERIFY(!std::filesystem::exists(target));
        }
        QCOMPARE(TempDir::Read(file), std::string("x"));
        QCOMPARE(QDir(QString::fromStdString(rig.dir.path())).entryList(QDir::Hidden | QDir::Files).filter(".not-a").size(), 0);

        const std::string kept = rig.dir.File("elsewhere/kept.txt", "mine");
        const std::string link = rig.dir.Dir("out") + "/report.txt";
        std::filesystem::create_symlink(kept, link);
        // The dialog asks before a name is replaced.
        BoxAnswerer replace({QMessageBox::Yes});
        FileDialogAnswer answer(link, 0);
        rig.Action("mnuExport")->trigger();
        QTRY_VERIFY(answer.Done());
        QTRY_VERIFY(!std::filesystem::is_symlink(link));
        QCOMPARE(TempDir::Read(kept), std::string("mine"));
        QVERIFY(TempDir::Read(link).find("b.ini") != std::string::npos);
    }

    // The history lists every run with its counts; a pin, a note and a deletion reach the
    // history, which a later look shows.
    void historyListsPinsNotesAndDeletes() {
        Rig rig;
        rig.dir.File("c/DATA/a.ini", "a");
        rig.Load();
        rig.Run("C:\\DATA\\*.INI", [&] { rig.dir.File("c/DATA/b.ini", "b"); });
        rig.Run("C:\\DATA\\*.INI", [&] {
            std::filesystem::remove(rig.dir / "c/DATA/b.ini");
            rig.dir.File("c/DATA/c.ini", "c");
        });

        rig.WithHistory([&](frmHistory* h) {
            QCOMPARE(h->windowTitle(), J("監視の履歴"));
            QTreeWidget* list = Runs(h);
            QCOMPARE(list->topLevelItemCount(), 2);
            QTreeWidgetItem* newest = list->topLevelItem(0);
            QCOMPARE(newest->text(frmHistory::Field), QString("c:\\data\\*.ini"));
            QCOMPARE(newest->text(frmHistory::Added), QString("1"));
            QCOMPARE(newest->text(frmHistory::Deleted), QString("1"));
            QCOMPARE(newest->text(frmHistory::Updated), QString("0"));
            QCOMPARE(list->topLevelItem(1)->text(frmHistory::Added), QString("1"));
            QCOMPARE(list->topLevelItem(1)->text(frmHistory::Deleted), QString("0"));
            QCOMPARE(list->headerItem()->text(frmHistory::Start), J("開始"));
            QStringList captions;
            for (QPushButton* b : h->findChildren<QPushButton*>()) captions << b->text();
            QVERIFY2(Unique(Keys(captions)), qPrintable(captions.join(" ")));

            // A run's report onto the clipboard as the main window copies its own.
            SelectRuns(h, {rig.History().List().runs.front().number});
            QTest::mouseClick(Button(h, "cmdCopy"), Qt::LeftButton);
            const QString copied = QApplication::clipboard()->text();
            QVERIFY2(copied.startsWith(J("削除\tb.ini\t")) || copied.startsWith(J("追加\tc.ini\t")),
                     qPrintable(copied));
            QCOMPARE(copied.count(J("\r\n")), 2);
            QVERIFY(copied.contains(J("追加\tc.ini\t")) && copied.endsWith(J("\r\n")));

            // The pin's box in its column, and the button.
            newest->setCheckState(frmHistory::Pinned, Qt::Checked);
            QTRY_VERIFY(rig.History().List().runs.front().pinned);
            SelectRuns(h, {rig.History().List().runs.back().number});
            QTest::mouseClick(Button(h, "cmdPin"), Qt::LeftButton);
            QTRY_VERIFY(rig.History().List().runs.back().pinned);

            // A note typed in its dialog.
            WhenOpen<QInputDialog> note([](QInputDialog* d) {
                d->setTextValue(J("バージョン 1 の導入"));
                static_cast<QDialog*>(d)->accept();
            });
            QTest::mouseClick(Button(h, "cmdNote"), Qt::LeftButton);
            QTRY_VERIFY(note.Done());
            QCOMPARE(rig.History().List().runs.back().note, text::FromUtf8("バージョン 1 の導入"));
            QTRY_COMPARE(Runs(h)->topLevelItem(1)->text(frmHistory::Note), J("バージョン 1 の導入"));

            // No keeps the run; Yes deletes it.
            SelectRuns(h, {rig.History().List().runs.back().number});
            {
                BoxAnswerer boxes({QMessageBox::No});
                QTest::mouseClick(Button(h, "cmdDelete"), Qt::LeftButton);
                QTRY_COMPARE(boxes.Pending(), std::size_t{0});
                QVERIFY(boxes.seen.front().startsWith(J("履歴の削除の確認|この監視の記録を削除しますか ?")));
            }
            QCOMPARE(rig.History().List().runs.size(), std::size_t{2});
            {
                BoxAnswerer boxes({QMessageBox::Yes});
                QTest::mouseClick(Button(h, "cmdDelete"), Qt::LeftButton);
                QTRY_COMPARE(boxes.Pending(), std::size_t{0});
            }
            QCOMPARE(rig.History().List().runs.size(), std::size_t{1});
            QCOMPARE(Runs(h)->topLevelItemCount(), 1);
        });
        // The pin and the note are there at the next look.
        rig.WithHistory([&](frmHistory* h) {
            QCOMPARE(Runs(h)->topLevelItem(0)->checkState(frmHistory::Pinned), Qt::Checked);
        });
    }

    // A damaged run is shown as damaged and cannot be opened; the other runs still open.
    void damagedRunIsShownAndLeftAlone() {
        Rig rig;
        rig.dir.File("c/DATA/a.ini", "a");
        rig.Load();
        rig.Run("C:\\DATA\\*.INI", [&] { rig.dir.File("c/DATA/b.ini", "b"); });
        rig.Run("C:\\DATA\\*.INI", [&] { rig.dir.File("c/DATA/c.ini", "c"); });
        const std::vector<HistoryRun> runs = rig.History().List().runs;
        QCOMPARE(runs.size(), std::size_t{2});
        const std::string report =
            rig.History().RunDirectory(runs.back().number) + "/" + std::string(RunHistory::kReportName);
        const std::string bytes = TempDir::Read(report);
        QVERIFY(bytes.size() > 10);
        std::filesystem::resize_file(report, bytes.size() / 2);

        {
            // The index reads no rows: the cut report shows once the run is opened.
            BoxAnswerer boxes({QMessageBox::Ok});
            rig.WithHistory([&](frmHistory* h) {
                SelectRuns(h, {runs.back().number});
                QVERIFY(Button(h, "cmdOpen")->isEnabled());
                QTest::mouseClick(Button(h, "cmdOpen"), Qt::LeftButton);
            });
            QTRY_COMPARE(boxes.Pending(), std::size_t{0});
            QVERIFY2(boxes.seen.front().contains(J("この監視の記録は壊れているため開けません")),
                     qPrintable(boxes.seen.front()));
        }
        QCOMPARE(rig.RowStarting(J("追加\tc.ini")), 0);
        QVERIFY(rig.model.shown.kept == nullptr);

        // A cut summary is seen at once, in the list.
        const std::string summary =
            rig.History().RunDirectory(runs.back().number) + "/" + std::string(RunHistory::kSummaryName);
        std::filesystem::resize_file(summary, TempDir::Read(summary).size() / 2);
        rig.WithHistory([&](frmHistory* h) {
            QTreeWidget* list = Runs(h);
            QCOMPARE(list->topLevelItemCount(), 2);
            QVERIFY2(list->topLevelItem(1)->text(0).startsWith(J("(壊れています) ")),
                     qPrintable(list->topLevelItem(1)->text(0)));
            SelectRuns(h, {runs.back().number});
            QVERIFY(!Button(h, "cmdOpen")->isEnabled());
            QVERIFY(!Button(h, "cmdCompare")->isEnabled());
            QVERIFY(Button(h, "cmdDelete")->isEnabled());
            SelectRuns(h, {runs.front().number});
            QVERIFY(Button(h, "cmdOpen")->isEnabled());
        });
    }

    // An older run opens read only: its rows, their diff from its own copies, no deletion,
    // no undo, a notice on the status line. The newest run is the window's own again, with
    // its undo; a start leaves the kept run. Nothing opens while a run is under way.
    void olderRunOpensReadOnlyAndNewestKeepsUndo() {
        Rig rig;
        const std::string ini = rig.dir.File("c/DATA/app.ini", "[a]\r\nv=1\r\n");
        TempDir::SetTime(ini, 1'600'000'000);
        rig.Load();
        rig.Run("C:\\DATA\\*.INI", [&] {
            rig.dir.File("c/DATA/app.ini", "[a]\r\nv=2\r\n");
            TempDir::SetTime(ini, 1'600'000'100);
            rig.dir.File("c/DATA/new.ini", "n");
        });
        rig.Run("C:\\DATA\\*.INI", [&] { rig.dir.File("c/DATA/other.ini", "o"); });
        // The file moves on: the kept run still shows its own states.
        rig.dir.File("c/DATA/app.ini", "[a]\r\nv=3\r\n");
        QVERIFY(rig.Action("mnuUndoAll")->isEnabled());
        const std::vector<HistoryRun> runs = rig.History().List().runs;

        rig.WithHistory([&](frmHistory* h) {
            SelectRuns(h, {runs.back().number});
            QTest::mouseClick(Button(h, "cmdOpen"), Qt::LeftButton);
        });
        QTRY_VERIFY(rig.model.shown.kept != nullptr);
        QCOMPARE(rig.Rows().size(), 2);
        QVERIFY(rig.RowStarting(J("更新\tapp.ini\t")) >= 0);
        const int added = rig.RowStarting(J("追加\tnew.ini\t"));
        QVERIFY(added >= 0);
        rig.SelectRow(added);
        QVERIFY(!rig.Get<QPushButton>("cmdDel")->isEnabled());
        QVERIFY(!rig.Action("mnuUndoAll")->isEnabled());
        QVERIFY(rig.Action("mnuClip")->isEnabled());
        QVERIFY(rig.Get<QLabel>("lblStatus")->text().contains(J("履歴の監視を表示中 (読み取り専用)")));

        frmDiff* diff = rig.window->ShowRowChange(rig.RowStarting(J("更新\tapp.ini\t")));
        QVERIFY(diff != nullptr);
        QVERIFY(!diff->findChild<QPushButton*>("cmdUndo")->isEnabled());
        QVERIFY(!diff->findChild<QPushButton*>("cmdEditor")->isEnabled());
        QAbstractItemModel* lines = diff->findChild<QTreeView*>("lstDiff")->model();
        QCOMPARE(lines->headerData(0, Qt::Horizontal).toString(), J("開始時"));
        QCOMPARE(lines->headerData(1, Qt::Horizontal).toString(), J("中止時"));
        QStringList texts;
        for (int r = 0; r < lines->rowCount(); ++r) texts << lines->index(r, 3).data().toString();
        QVERIFY2(texts.contains("v=1") && texts.contains("v=2") && !texts.contains("v=3"),
                 qPrintable(texts.join("|")));
        diff->close();

        // The newest run is the window's own, with its undo.
        rig.WithHistory([&](frmHistory* h) {
            SelectRuns(h, {runs.front().number});
            QTest::mouseClick(Button(h, "cmdOpen"), Qt::LeftButton);
        });
        QTRY_VERIFY(rig.model.shown.kept == nullptr);
        QCOMPARE(rig.Rows(), QStringList{rig.Rows().front()});
        QVERIFY(rig.Rows().front().startsWith(J("追加\tother.ini")));
        QVERIFY(rig.Action("mnuUndoAll")->isEnabled());

        // A start while a kept run is shown starts from the window's own state.
        rig.WithHistory([&](frmHistory* h) {
            SelectRuns(h, {runs.back().number});
            QTest::mouseClick(Button(h, "cmdOpen"), Qt::LeftButton);
        });
        QTRY_VERIFY(rig.model.shown.kept != nullptr);
        rig.Press();
        QVERIFY(rig.window->windowTitle().startsWith(J("トルミ - ")));
        QVERIFY(rig.model.shown.kept == nullptr);
        rig.WithHistory([&](frmHistory* h) {
            SelectRuns(h, {runs.back().number});
            QVERIFY(!Button(h, "cmdOpen")->isEnabled());
            QVERIFY(Button(h, "cmdCopy")->isEnabled());
        });
        rig.Press();
    }

    // After a restart the window holds no run of its own: an older run still opens read only,
    // and the newest, which is the store's last run, is taken back as the window's own with
    // its undo, which puts the files back.
    void newestRunKeepsUndoAfterARestart() {
        Rig rig;
        const std::string ini = rig.dir.File("c/DATA/app.ini", "[a]\r\nv=1\r\n");
        TempDir::SetTime(ini, 1'600'000'000);
        rig.Load();
        rig.Run("C:\\DATA\\*.INI", [&] { rig.dir.File("c/DATA/old.ini", "o"); });
        rig.Run("C:\\DATA\\*.INI", [&] {
            rig.dir.File("c/DATA/app.ini", "[a]\r\nv=2\r\n");
            TempDir::SetTime(ini, 1'600'000'100);
            rig.dir.File("c/DATA/new.ini", "n");
        });
        rig.Restart();
        QVERIFY(!rig.Action("mnuUndoAll")->isEnabled());
        const std::vector<HistoryRun> runs = rig.History().List().runs;  // newest first
        QCOMPARE(runs.size(), std::size_t{2});

        rig.WithHistory([&](frmHistory* h) {
            SelectRuns(h, {runs.back().number});
            QTest::mouseClick(Button(h, "cmdOpen"), Qt::LeftButton);
        });
        QTRY_VERIFY(rig.model.shown.kept != nullptr);
        QVERIFY(!rig.Action("mnuUndoAll")->isEnabled());

        rig.WithHistory([&](frmHistory* h) {
            SelectRuns(h, {runs.front().number});
            QTest::mouseClick(Button(h, "cmdOpen"), Qt::LeftButton);
        });
        QTRY_VERIFY(rig.model.shown.kept == nullptr);
        QCOMPARE(rig.model.session.store.historyNumber, runs.front().number);
        QCOMPARE(rig.Rows().size(), 2);
        QVERIFY(rig.RowStarting(J("更新\tapp.ini\t")) >= 0);
        QVERIFY(rig.RowStarting(J("追加\tnew.ini\t")) >= 0);
        QVERIFY(!rig.Get<QLabel>("lblStatus")->text().contains(J("読み取り専用")));
        QVERIFY(rig.Action("mnuUndoAll")->isEnabled());
        // Opened again, it stays the window's own.
        rig.WithHistory([&](frmHistory* h) {
            SelectRuns(h, {runs.front().number});
            QTest::mouseClick(Button(h, "cmdOpen"), Qt::LeftButton);
        });
        QVERIFY(rig.model.shown.kept == nullptr);

        BoxAnswerer answer({QMessageBox::Ok, QMessageBox::Ok});
        rig.Action("mnuUndoAll")->trigger();
        QTRY_COMPARE(answer.seen.size(), 2);
        QCOMPARE(answer.seen[1], J("すべて元に戻す|すべて元に戻しました。"));
        QCOMPARE(TempDir::Read(ini), std::string("[a]\r\nv=1\r\n"));
        QVERIFY(!std::filesystem::exists(rig.dir / "c/DATA/new.ini"));
        QVERIFY(std::filesystem::exists(rig.dir / "c/DATA/old.ini"));
    }

    // A kept run deleted while it is shown takes its rows with it: the window's own return.
    void deletingTheShownRunReturnsTheOwnRows() {
        Rig rig;
        rig.dir.File("c/DATA/a.ini", "a");
        rig.Load();
        rig.Run("C:\\DATA\\*.INI", [&] { rig.dir.File("c/DATA/b.ini", "b"); });
        rig.Run("C:\\DATA\\*.INI", [&] { rig.dir.File("c/DATA/c.ini", "c"); });
        const std::vector<HistoryRun> runs = rig.History().List().runs;
        rig.WithHistory([&](frmHistory* h) {
            SelectRuns(h, {runs.back().number});
            QTest::mouseClick(Button(h, "cmdOpen"), Qt::LeftButton);
        });
        QTRY_VERIFY(rig.model.shown.kept != nullptr);
        QVERIFY(rig.Rows().front().startsWith(J("追加\tb.ini")));
        BoxAnswerer boxes({QMessageBox::Yes});
        rig.WithHistory([&](frmHistory* h) {
            SelectRuns(h, {runs.back().number});
            QTest::mouseClick(Button(h, "cmdDelete"), Qt::LeftButton);
            QTRY_COMPARE(boxes.Pending(), std::size_t{0});
        });
        QVERIFY(rig.model.shown.kept == nullptr);
        QVERIFY(rig.Rows().front().startsWith(J("追加\tc.ini")));
        QCOMPARE(rig.History().List().runs.size(), std::size_t{1});
    }

    // Every code of a comparison in its row, marked and tinted; "=" hidden until asked for;
    // the diff of the two stops' contents for a "~" line; the names updated in both saved
    // as excludes.
    void comparisonShowsEveryCode() {
        Rig rig;
        rig.Load();
        RunsOfEveryCode(rig);
        const std::vector<HistoryRun> runs = rig.History().List().runs;
        QCOMPARE(runs.size(), std::size_t{2});

        rig.WithHistory([&](frmHistory* h) {
            SelectRuns(h, {runs[0].number, runs[1].number});
            QVERIFY(Button(h, "cmdCompare")->isEnabled());
            WhenOpen<frmCompare> compared([&](frmCompare* c) {
                QCOMPARE(c->windowTitle(), J("実行の比較"));
                QTreeView* view = c->findChild<QTreeView*>("lstCompare");
                auto* m = qobject_cast<ComparisonLineModel*>(view->model());
                auto cell = [m](int r, int col) { return m->index(r, col).data().toString(); };
                auto rowOf = [&](const QString& name) {
                    for (int r = 0; r < m->rowCount(); ++r)
                        if (cell(r, ComparisonLineModel::Name) == name) return r;
                    return -1;
                };
                QCOMPARE(m->headerData(ComparisonLineModel::KindA, Qt::Horizontal).toString(), J("A の種類"));
                QCOMPARE(m->headerData(ComparisonLineModel::Name, Qt::Horizontal).toString(), J("名前"));
                QCOMPARE(m->headerData(ComparisonLineModel::TimeB, Qt::Horizontal).toString(), J("B の日時"));
                // 差分のみ first: the "=" line is hidden.
                QCOMPARE(c->findChild<QComboBox*>("cboFilter")->currentText(), J("差分のみ"));
                QCOMPARE(m->rowCount(), 5);
                QCOMPARE(rowOf("s.ini"), -1);
                struct Expect {
                    const char* name;
                    const char* mark;
                    const char* kindA;
                    const char* kindB;
                } table[] = {
                    {"x.ini", "~", "追加", "追加"}, {"y.ini", "≠", "更新", "追加"},
                    {"z.ini", "<", "削除", ""},     {"w.ini", ">", "", "追加"},
                    {"u.ini", "~", "更新", "更新"},
                };
                std::set<QRgb> tints;
                for (const Expect& e : table) {
                    const int r = rowOf(e.name);
                    QVERIFY2(r >= 0, e.name);
                    QCOMPARE(cell(r, ComparisonLineModel::Code), J(e.mark));
                    QCOMPARE(cell(r, ComparisonLineModel::KindA), J(e.kindA));
                    QCOMPARE(cell(r, ComparisonLineModel::KindB), J(e.kindB));
                    QCOMPARE(cell(r, ComparisonLineModel::TimeA).isEmpty(), *e.kindA == 0);
                    QVERIFY(m->index(r, 0).data(Qt::ToolTipRole).toString().startsWith(J(e.mark)));
                    tints.insert(m->index(r, 0).data(Qt::BackgroundRole).value<QColor>().rgb());
                }
                QCOMPARE(tints.size(), std::size_t{4});  // ~ twice
                QVERIFY(c->findChild<QLabel*>("lblCounts")->text().contains(J("= 1  ~ 2  ≠ 1  < 1  > 1")));
                QVERIFY(!c->findChild<QLabel*>("lblWarnings")->isVisible());

                // Every line, and one code alone.
                QComboBox* filter = c->findChild<QComboBox*>("cboFilter");
                filter->setCurrentIndex(1);
                QCOMPARE(m->rowCount(), 6);
                QVERIFY(rowOf("s.ini") >= 0);
                QVERIFY(!m->index(rowOf("s.ini"), 0).data(Qt::BackgroundRole).isValid());
                filter->setCurrentIndex(filter->findText(J("< 実行 A だけ")));
                QCOMPARE(m->rowCount(), 1);
                QCOMPARE(cell(0, ComparisonLineModel::Name), QString("z.ini"));
                filter->setCurrentIndex(0);

                // The diff of the two stops for u.ini (copies in both); none for z.ini.
                view->setCurrentIndex(m->index(rowOf("z.ini"), 0));
                QVERIFY(!Button(c, "cmdDiff")->isEnabled());
                QVERIFY(c->ShowLineDiff(rowOf("z.ini")) == nullptr);
                view->setCurrentIndex(m->index(rowOf("u.ini"), 0));
                QVERIFY(Button(c, "cmdDiff")->isEnabled());
                frmDiff* diff = c->ShowLineDiff(rowOf("u.ini"));
                QVERIFY(diff != nullptr);
                QAbstractItemModel* lines = diff->findChild<QTreeView*>("lstDiff")->model();
                QCOMPARE(lines->headerData(0, Qt::Horizontal).toString(), J("実行 A の中止時"));
                QStringList texts;
                for (int r = 0; r < lines->rowCount(); ++r) texts << lines->index(r, 3).data().toString();
                QVERIFY2(texts.contains("key=2") && texts.contains("key=3"), qPrintable(texts.join("|")));
                diff->close();

                // u.ini, updated in both, offered as an exclude and saved.
                QStringList captions;
                // The diff window just closed is a window of its own, with its own keys.
                for (QPushButton* b : c->findChildren<QPushButton*>())
                    if (b->window() == c) captions << b->text();
                captions << c->findChild<QLabel*>("lblFilter")->text();
                QVERIFY2(Unique(Keys(captions)), qPrintable(captions.join(" ")));
                QVERIFY(Button(c, "cmdCandidates")->isEnabled());
                WhenOpen<QDialog> offer([](QDialog* d) {
                    auto* list = d->findChild<QListWidget*>("lstCandidates");
                    QCOMPARE(list->count(), 1);
                    QCOMPARE(list->item(0)->text(), QString("u.ini"));
                    QCOMPARE(list->item(0)->checkState(), Qt::Checked);
                    QTest::mouseClick(d->findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
                });
                QTest::mouseClick(Button(c, "cmdCandidates"), Qt::LeftButton);
                QTRY_VERIFY(offer.Done());
                c->reject();
            });
            QTest::mouseClick(Button(h, "cmdCompare"), Qt::LeftButton);
            QTRY_VERIFY(compared.Done());
        });
        const std::string excludes = TempDir::Read(rig.dir / "c/TOLMI/exclude.txt");
        QVERIFY2(excludes.find("[c:\\data\\]\r\n") != std::string::npos &&
                     excludes.find("u.ini\r\n") != std::string::npos,
                 excludes.c_str());
    }

    // The window keeps the two runs' reports as it read them: runs deleted from the disk
    // while it is open still show every line, and the copy records of a line, read only once
    // its diff is asked about, still say it was kept; its copies are gone, which a box says.
    void comparisonOutlivesItsRunsOnTheDisk() {
        Rig rig;
        rig.Load();
        RunsOfEveryCode(rig);
        const std::vector<HistoryRun> runs = rig.History().List().runs;
        QCOMPARE(runs.size(), std::size_t{2});
        rig.WithHistory([&](frmHistory* h) {
            SelectRuns(h, {runs[0].number, runs[1].number});
            WhenOpen<frmCompare> compared([&](frmCompare* c) {
                for (const HistoryRun& run : runs)
                    QVERIFY(std::filesystem::remove_all(rig.History().RunDirectory(run.number)) > 0);
                QTreeView* view = c->findChild<QTreeView*>("lstCompare");
                auto* m = qobject_cast<ComparisonLineModel*>(view->model());
                c->findChild<QComboBox*>("cboFilter")->setCurrentIndex(1);
                QStringList names;
                int u = -1;
                for (int r = 0; r < m->rowCount(); ++r) {
                    names << m->index(r, ComparisonLineModel::Name).data().toString();
                    if (names.back() == "u.ini") u = r;
                }
                QCOMPARE(names, QStringList({"z.ini", "y.ini", "x.ini", "w.ini", "u.ini", "s.ini"}));
                QCOMPARE(m->index(u, ComparisonLineModel::TimeA).data().toString().isEmpty(), false);
                view->setCurrentIndex(m->index(u, 0));
                QVERIFY(Button(c, "cmdDiff")->isEnabled());
                BoxAnswerer boxes({QMessageBox::Ok});
                QVERIFY(c->ShowLineDiff(u) == nullptr);
                QTRY_COMPARE(boxes.Pending(), std::size_t{0});
                QCOMPARE(boxes.seen.front(), J("実行の比較|両方の実行の中止時の内容がないため、比較できません。"));
                c->reject();
            });
            QTest::mouseClick(Button(h, "cmdCompare"), Qt::LeftButton);
            QTRY_VERIFY(compared.Done());
        });
    }

    // What the window hands on of a comparison read as views is what the comparison of the
    // two runs opened whole gives, in each form; the page has the diff of the two stops.
    void comparisonExportsAsTheWholeRunsDo() {
        Rig rig;
        rig.Load();
        RunsOfEveryCode(rig);
        const std::vector<HistoryRun> runs = rig.History().List().runs;
        QCOMPARE(runs.size(), std::size_t{2});
        std::string why;
        const std::shared_ptr<const ComparedRuns> compared = ComparedRuns::Open(
            HistorySource::Own, rig.model, rig.services, runs[1].number, runs[0].number, &why);
        QVERIFY2(compared != nullptr, why.c_str());
        const RunHistory history = rig.History();
        const auto [a, b] = history.OpenTwo(runs[1].number, runs[0].number);
        QVERIFY(a.ok() && b.ok());
        const ReportComparison whole = ReportComparison::Of(a.report, b.report);
        for (ExportFormat format : {ExportFormat::Text, ExportFormat::Json, ExportFormat::Html}) {
            const std::optional<std::string> bytes = compared->ExportBytes(format, &why);
            QVERIFY(bytes.has_value());
            QCOMPARE(*bytes, ComparisonExportBytes(format, whole, a.report, b.report,
                                                   history.Contents(a), history.Contents(b)));
        }
        const std::string page = *compared->ExportBytes(ExportFormat::Html, &why);
        QVERIFY(page.find("<table class=\"diff\">") != std::string::npos);
    }

    // Runs of two directories are refused in a box; runs of two fields of one directory
    // compared with a warning.
    void otherDirectoriesAreRefusedOtherFieldsWarned() {
        Rig rig;
        rig.dir.File("c/DATA/a.ini", "a");
        rig.dir.File("c/OTHER/a.ini", "a");
        rig.Load();
        rig.Run("C:\\DATA\\*.INI", [&] { rig.dir.File("c/DATA/b.ini", "b"); });
        rig.Run("C:\\OTHER\\*.INI", [&] { rig.dir.File("c/OTHER/b.ini", "b"); });
        rig.Run("C:\\DATA\\*.*", [&] { rig.dir.File("c/DATA/c.txt", "c"); });
        const std::vector<HistoryRun> runs = rig.History().List().runs;  // newest first

        rig.WithHistory([&](frmHistory* h) {
            SelectRuns(h, {runs[1].number, runs[2].number});
            BoxAnswerer boxes({QMessageBox::Ok});
            QTest::mouseClick(Button(h, "cmdCompare"), Qt::LeftButton);
            QTRY_COMPARE(boxes.Pending(), std::size_t{0});
            QVERIFY2(boxes.seen.front().startsWith(J("実行の比較|")), qPrintable(boxes.seen.front()));
            QVERIFY(h->findChild<frmCompare*>() == nullptr);

            SelectRuns(h, {runs[0].number, runs[2].number});
            WhenOpen<frmCompare> compared([](frmCompare* c) {
                QLabel* warnings = c->findChild<QLabel*>("lblWarnings");
                QVERIFY(warnings->isVisible());
                QVERIFY(!warnings->text().isEmpty());
                c->reject();
            });
            QTest::mouseClick(Button(h, "cmdCompare"), Qt::LeftButton);
            QTRY_VERIFY(compared.Done());
        });
    }

    // The hook's store, here one tolmi-cli kept, read and never written: no delete, no pin,
    // no note; a run opened read only; the store's files as they were.
    void systemHistoryIsReadOnly() {
        Rig rig;
        const std::string system = rig.dir.Dir("system");
        rig.dir.File("c/DATA/a.ini", "a");
        int status = -1;
        Cli(rig, system, {"start", "-p", "c:\\data\\*.ini"}, &status);
        QCOMPARE(status, 0);
        rig.dir.File("c/DATA/b.ini", "b");
        Cli(rig, system, {"stop"}, &status);
        QCOMPARE(status, 1);
        rig.model.shown.systemStoreDir = system;
        const QStringList before = Listing(system);
        rig.Load();

        rig.WithHistory(
            [&](frmHistory* h) {
                QCOMPARE(h->windowTitle(), J("システムの変更履歴 (読み取り専用)"));
                QVERIFY(h->ReadOnly());
                QTreeWidget* list = Runs(h);
                QCOMPARE(list->topLevelItemCount(), 1);
                QVERIFY(!(list->topLevelItem(0)->flags() & Qt::ItemIsUserCheckable));
                QVERIFY(!(list->topLevelItem(0)->flags() & Qt::ItemIsEditable));
                QVERIFY(!Button(h, "cmdDelete")->isVisible());
                QVERIFY(!Button(h, "cmdPin")->isVisible());
                QVERIFY(!Button(h, "cmdNote")->isVisible());
                SelectRuns(h, {list->topLevelItem(0)->data(0, Qt::UserRole).toUInt()});
                QTest::mouseClick(Button(h, "cmdOpen"), Qt::LeftButton);
            },
            "mnuSystemHistory");
        QTRY_VERIFY(rig.model.shown.kept != nullptr);
        QVERIFY(rig.model.shown.kept->systemStore);
        QCOMPARE(rig.Rows().size(), 1);
        QVERIFY(rig.Rows().front().startsWith(J("追加\tb.ini")));
        rig.SelectRow(0);
        QVERIFY(!rig.Get<QPushButton>("cmdDel")->isEnabled());
        QVERIFY(!rig.Action("mnuUndoAll")->isEnabled());
        QCOMPARE(Listing(system), before);
        // The window's own history is another one.
        QVERIFY(rig.History().List().runs.empty());
    }
};

QTEST_MAIN(TestKeptRuns)
#include "tst_keptRuns.moc"
