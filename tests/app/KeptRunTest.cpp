// The logic of the kept runs' items: when the window offers them, a kept run shown read only
// and left again, and the export written whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/HistoryTexts.h"
#include "app/KeptRunCommands.h"
#include "app/MainWindowModel.h"
#include "app/ReportExport.h"
#include "app/WindowView.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::TempDir;

// A stop's report: an updated and an added row (selected), the run in the store.
void Report(MainWindowModel& model) {
    Session& session = model.session;
    session.pattern = "c:\\data\\*.ini";
    session.startTime = "11/14(Tue) 22:14";
    session.stopTime = "11/14(Tue) 22:15";
    session.store.holdsRun = true;
    session.store.runSaved = true;
    session.rows.Append(RowKind::Updated, 0, "win.ini", 1'600'000'000, "/d/win.ini");
    session.rows.Append(RowKind::Added, 0, "new.ini", 1'600'000'000, "/d/new.ini");
    // Row 1 is the second one, the added new.ini. The selection is stored with the generation of
    // the rows it was made on, so this is read only after both rows are in.
    model.input.selectedRow = 1;
    model.input.selectedRows = session.rows.RowsGeneration();
}

// A run of a history, as opened, with the rows of `rows` kinds.
std::shared_ptr<KeptRun> Kept(std::vector<RowKind> kinds) {
    auto kept = std::make_shared<KeptRun>();
    kept->opened.report.startTime = "01/02(Tue) 03:04";
    kept->opened.report.stopTime = "01/02(Tue) 03:05";
    for (RowKind kind : kinds) {
        ReportRow row;
        row.kind = kind;
        // The number is the count of rows before this one goes in, so three kinds give k0.ini,
        // k1.ini and k2.ini.
        row.name = "k" + std::to_string(kept->opened.report.rows.size()) + ".ini";
        row.mtimeNs = -1;  // a moment before 1970 is the second before it
        row.hostPath = "/k/" + row.name;
        kept->opened.report.rows.push_back(row);
    }
    return kept;
}

// Each case changes a fresh model through `set`; `exportEnabled` is the answer expected of both
// the menu item and HasReportToExport.
struct ExportCase {
    const char* name;
    std::function<void(MainWindowModel&)> set;
    bool exportEnabled;
};

TEST(KeptRunTest, TheReportCanBeExportedOnceARunHasStopped) {
    const ExportCase cases[] = {
        {"before any run", [](MainWindowModel&) {}, false},
        {"a stop's report", [](MainWindowModel& m) { Report(m); }, true},
        {"a stop without changes",
         [](MainWindowModel& m) {
             // There are no rows here: a stop that found nothing changed is still a report to
             // export.
             m.session.stopTime = "11/14(Tue) 22:15";
             m.session.notice = Notice::NoChanges;
         },
         true},
        {"a start that found no file",
         [](MainWindowModel& m) {
             // Differs from the case above only in the notice, so a stop time alone does not make
             // a report.
             m.session.stopTime = "11/14(Tue) 22:15";
             m.session.notice = Notice::NoFiles;
         },
         false},
        {"a run under way",
         [](MainWindowModel& m) {
             // Starts from the report that can be exported, so that `idle` alone turns the answer
             // to no.
             Report(m);
             m.session.idle = false;
         },
         false},
        {"a press at work",
         [](MainWindowModel& m) {
             Report(m);
             m.session.busy = true;
         },
         false},
        {"a listing",
         [](MainWindowModel& m) {
             // Idle, with a stop time and a row, as after a stop; only the row's kind tells a
             // listing from a report.
             m.session.stopTime = "11/14(Tue) 22:15";
             m.session.rows.Append(RowKind::Listing, 1, "a.ini", 0, "/d/a.ini");
         },
         false},
    };
    for (const ExportCase& c : cases) {
        MainWindowModel model;
        c.set(model);
        EXPECT_EQ(ViewOf(model).mnuExport.enabled, c.exportEnabled) << c.name;
        // Asked beside the view, so that the menu item and the export's own condition cannot drift
        // apart.
        EXPECT_EQ(HasReportToExport(model), c.exportEnabled) << c.name;
    }
}

TEST(KeptRunTest, TheHistoryIsTheFirstCopysAndTheHooksOnlyWhereItCanBeRead) {
    MainWindowModel model;
    EXPECT_TRUE(ViewOf(model).mnuHistory.enabled);
    model.session.busy = true;
    EXPECT_FALSE(ViewOf(model).mnuHistory.enabled);
    // Cleared first, so that the second copy alone accounts for the disabled item below.
    model.session.busy = false;
    model.paths.instanceCount = 2;
    EXPECT_FALSE(ViewOf(model).mnuHistory.enabled);

    TempDir tmp;
    model.shown.systemStoreDir = tmp / "none";
    LookAtSystemStore(model);
    EXPECT_FALSE(ViewOf(model).mnuSystemHistory.enabled);
    // The path exists but is a plain file: existence is not enough, it has to be a directory.
    model.shown.systemStoreDir = tmp.File("a-file", "x");
    LookAtSystemStore(model);
    EXPECT_FALSE(ViewOf(model).mnuSystemHistory.enabled);
    model.shown.systemStoreDir = tmp.Dir("store");
    LookAtSystemStore(model);
    // `instanceCount` is still 2 here, so the system history, unlike the window's own, is open to
    // a second copy as well.
    EXPECT_TRUE(ViewOf(model).mnuSystemHistory.enabled);
}

TEST(KeptRunTest, AKeptRunIsReadOnlyAndTheOwnRowsComeBack) {
    MainWindowModel model;
    Report(model);
    // Kept to show at the end that the very same rows came back, not others of equal text.
    const std::uint64_t ownRows = model.session.rows.RowsGeneration();
    // Both are on before the kept run is shown; without this the two refusals below would prove
    // nothing.
    EXPECT_TRUE(ViewOf(model).cmdDelEnabled);
    EXPECT_TRUE(ViewOf(model).mnuUndoAll.enabled);

    // As ShowHistoryRun leaves it once the run has opened.
    model.shown.kept = Kept({RowKind::Updated, RowKind::Added, RowKind::Deleted});
    // The own rows must be moved out before `session.rows` is assigned anew, or they would be
    // lost.
    model.shown.ownRows = std::move(model.session.rows);
    model.shown.ownStopTime = model.session.stopTime;
    model.shown.ownStartTime = model.session.startTime;
    model.session.rows = StatusRows();
    // Append takes whole seconds: the kept -1 ns rounds down to second -1, where a plain division
    // would cut it to 0.
    for (const ReportRow& row : model.shown.kept->opened.report.rows)
        model.session.rows.Append(row.kind, 0, row.name, -1, row.hostPath);
    // A valid selection on an added row, just as in the own report, so that cmdDel is off because
    // the run is kept and not because nothing is selected.
    model.input.selectedRow = 1;
    model.input.selectedRows = model.session.rows.RowsGeneration();

    const WindowView view = ViewOf(model);
    EXPECT_FALSE(view.cmdDelEnabled);
    EXPECT_FALSE(view.mnuUndoAll.enabled);
    // Copying and exporting only read the rows, so they stay on offer for a kept run.
    EXPECT_TRUE(view.mnuClip.enabled);
    EXPECT_TRUE(view.mnuExport.enabled);
    EXPECT_NE(view.statusLine.find(HT().shownKeptRun), std::string::npos);

    LeaveKeptRun(model);
    EXPECT_FALSE(model.shown.Kept());
    EXPECT_EQ(model.session.rows.RowsGeneration(), ownRows);
    EXPECT_EQ(model.session.rows.Name(0), "win.ini");
    EXPECT_EQ(model.session.stopTime, "11/14(Tue) 22:15");
    // The selection was the kept rows': nothing is selected now.
    EXPECT_EQ(SelectedRow(model), -1);
    EXPECT_EQ(ViewOf(model).statusLine.find(HT().shownKeptRun), std::string::npos);
}

TEST(KeptRunTest, TheFormIsTheFilesEnding) {
    // Only the ending of the last path part counts, in any letter case. "/t/.txt" is a name with
    // nothing before the dot, and in "/t.txt/r" the dot belongs to the directory, so neither has a
    // form.
    const struct {
        const char* path;
        std::optional<ExportFormat> format;
    } cases[] = {
        {"/t/r.txt", ExportFormat::Text},     {"/t/R.TXT", ExportFormat::Text},
        {"/t/r.json", ExportFormat::Json},    {"/t/r.html", ExportFormat::Html},
        {"/t/r.htm", ExportFormat::Html},     {"/t/r.diff", ExportFormat::UnifiedDiff},
        {"/t/r.patch", ExportFormat::UnifiedDiff}, {"/t/r", std::nullopt},
        {"/t/.txt", std::nullopt},            {"/t.txt/r", std::nullopt},
        {"/t/r.ini", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatOfName(c.path), c.format) << c.path;
}

TEST(KeptRunTest, AnExportIsWrittenWholeAndNeverThroughALink) {
    TempDir tmp;
    std::string error;
    const std::string target = tmp / "report.txt";
    ASSERT_TRUE(WriteExportFile(target, "first", &error)) << error;
    EXPECT_EQ(TempDir::Read(target), "first");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type and leaves the permissions. A file left as mkstemp makes it
    // would have 0600 and be closed to other users.
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // A link in the file's place is replaced; what it led to stays.
    const std::string other = tmp.File("other.txt", "mine");
    const std::string link = tmp / "link.txt";
    std::filesystem::create_symlink(other, link);
    ASSERT_TRUE(WriteExportFile(link, "report", &error)) << error;
    // Needed beside the reads below: reading follows links, so the right text at `link` would not
    // show that the link itself is gone.
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(TempDir::Read(link), "report");
    EXPECT_EQ(TempDir::Read(other), "mine");

    // Where nothing can be written, nothing is, and the reason is said.
    for (const std::string& bad : {tmp / "missing/report.txt", other + "/report.txt", tmp.path() + "/"}) {
        // Cleared for each path, so that an earlier reason cannot pass for this one's. The paths
        // fail in three ways: a directory that does not exist, a plain file used as a directory,
        // and no file name at all.
        error.clear();
        EXPECT_FALSE(WriteExportFile(bad, "x", &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // No temporary left behind.
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(tmp.path())) {
        // The iterator leaves out "." and "..", so a leading dot can only be a file left over.
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
        ++entries;
    }
    // report.txt, other.txt and link.txt; the count also catches a leftover whose name has no
    // leading dot.
    EXPECT_EQ(entries, 3u);
}

}  // namespace
}  // namespace tolmi
