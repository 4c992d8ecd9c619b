#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/MonitoringRun.h"
#include "monitor/ReportComparison.h"
#include "monitor/StatusRows.h"
#include "monitor/Texts.h"
#include "platform/HostCompressedFiles.h"
#include "platform/scripted/ForwardingCompressedFiles.h"
#include "store/RecordLines.h"
#include "store/RunHistory.h"
#include "store/UnifiedDiff.h"
#include "tests/RandomBytes.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

using testing::LocalTime;
using testing::TempDir;
namespace fs = std::filesystem;

const std::int64_t kOld = LocalTime(1995, 7, 14, 9, 5, 7);
const std::int64_t kNew = LocalTime(1995, 7, 15, 18, 30, 0);
const std::int64_t kNewer = LocalTime(1995, 8, 1, 12, 0, 0);
constexpr std::int64_t kNs = 1'000'000'000;

void SetTimeNs(const std::string& path, std::int64_t seconds, long ns) {
    const timespec times[2] = {{static_cast<time_t>(seconds), ns},
                               {static_cast<time_t>(seconds), ns}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

bool HaveTool(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The host's files with one of their writing calls turned into a fault: the process killed
// just before it, or the call failing as on a full disk. Calls are counted from 1.
class FaultAtCall final : public scripted::ForwardingCompressedFiles {
  public:
    enum class Fault { None, Kill, DiskFull };
    Fault fault = Fault::None;
    int at = 0;
    int calls = 0;

    CompressOutcome Compress(const std::string& source, const std::string& copy,
                             std::uint64_t maxBytes) override {
        if (auto f = Hit<CompressOutcome>()) return *f;
        return host.Compress(source, copy, maxBytes);
    }
    FileOutcome BeginPack(const std::string& pack) override {
        if (auto f = Hit<FileOutcome>()) return *f;
        return host.BeginPack(pack);
    }
    CompressOutcome AddToPack(const std::string& source, std::uint64_t maxBytes) override {
        if (auto f = Hit<CompressOutcome>()) return *f;
        return host.AddToPack(source, maxBytes);
    }
    FileOutcome EndPack() override {
        if (auto f = Hit<FileOutcome>()) {
            host.EndPack();
            return *f;
        }
        return host.EndPack();
    }
    FileOutcome MakeDurable(const std::vector<std::string>& files,
                            const std::vector<std::string>& dirs) override {
        if (auto f = Hit<FileOutcome>()) return *f;
        return host.MakeDurable(files, dirs);
    }
    FileOutcome WriteStream(const std::string& path, const std::function<void(ByteSink&)>& produce,
                            const std::function<void()>& tick, Flush flush) override {
        if (auto f = Hit<FileOutcome>()) return *f;
        return host.WriteStream(path, produce, tick, flush);
    }
    FileOutcome MakeDirectory(const std::string& path) override {
        if (auto f = Hit<FileOutcome>()) return *f;
        return host.MakeDirectory(path);
    }
    // Removals are the clean-up after a fault: a full disk does not stop them.
    FileOutcome RemoveFile(const std::string& path) override {
        if (fault == Fault::Kill) {
            if (auto f = Hit<FileOutcome>()) return *f;
        }
        return host.RemoveFile(path);
    }
    FileOutcome RemoveDirectory(const std::string& path) override {
        if (fault == Fault::Kill) {
            if (auto f = Hit<FileOutcome>()) return *f;
        }
        return host.RemoveDirectory(path);
    }
    FileOutcome RenameAside(const std::string& path, std::string& aside) override {
        if (auto f = Hit<FileOutcome>()) return *f;
        return host.RenameAside(path, aside);
    }
    FileOutcome MoveDirectoryTo(const std::string& from, const std::string& to) override {
        if (auto f = Hit<FileOutcome>()) return *f;
        return host.MoveDirectoryTo(from, to);
    }

  private:
    template <typename Outcome>
    std::optional<Outcome> Hit() {
        if (fault == Fault::None || ++calls != at) return std::nullopt;
        if (fault == Fault::Kill) ::raise(SIGKILL);
        Outcome full;
        full.status = FileStatus::WriteFailed;
        full.detail = "No space left on device";
        return full;
    }
};

class RunHistoryTest : public ::testing::Test, protected testing::StoredMachine {
  protected:
    std::string Root() const { return tmp / "c/TOLMI"; }
    RunHistory History(HistoryLimits limits = {}) { return RunHistory(files, Root(), limits); }

    std::string Win(const std::string& name, const std::string& bytes, std::int64_t time) {
        const std::string path = tmp.File("c/WINDOWS/" + name, bytes);
        TempDir::SetTime(path, time);
        return path;
    }
    void Press(const std::string& field = "C:\\WINDOWS\\*.INI") {
        ToggleMonitoring(session, options, paths, field, services);
    }

    // A run of one added file of `bytes` for the history alone, without the window's steps.
    RunToKeep Synthetic(const std::string& name, const std::string& bytes) {
        const std::string path = Win(name, bytes, kNew);
        RunToKeep keep;
        keep.report.field = "c:\\windows\\*.ini";
        keep.report.dirPart = "c:\\windows\\";
        keep.report.hostDir = tmp / "c/WINDOWS";
        keep.report.startTime = "07/15(Sat) 18:00";
        keep.report.stopTime = "07/15(Sat) 18:31";
        ReportRow row;
        row.kind = RowKind::Added;
        row.name = name;
        row.time = "95/07/15 18:30:00";
        row.mtimeNs = kNew * kNs;
        row.hostPath = path;
        row.text = "added\t" + name + "\t" + row.time;
        keep.report.rows.push_back(row);
        return keep;
    }

    std::vector<std::uint32_t> Numbers(const RunHistory& history) {
        std::vector<std::uint32_t> numbers;
        for (const HistoryRun& run : history.List().runs) numbers.push_back(run.number);
        return numbers;
    }
    // Whatever a writer left hidden in the history's directory.
    std::vector<std::string> Hidden() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Root() + "/runs", ec)) {
            const std::string name = e.path().filename().string();
            if (!RunHistory::NumberOf(name) && name != "last") names.push_back(name);
        }
        return names;
    }
};

// A run through the window's own steps lands in the history with its rows as listed, its
// times to the nanosecond, and copies of its own that outlive the files and the run store.
TEST_F(RunHistoryTest, AStoppedRunIsKeptWithItsRowsFullTimesAndCopies) {
    Win("WIN.INI", "[windows]\r\nload=\r\nrun=\r\n", kOld);
    Win("SYSTEM.INI", "[boot]\nshell=progman.exe\n", kOld);
    Win("CONTROL.INI", "[current]\r\n", kOld);
    session.store.commandLine = {"wine", "setup.exe"};
    Press();
    ASSERT_FALSE(session.idle);
    const std::string win = Win("WIN.INI", "[windows]\r\nload=setup.exe\r\nrun=\r\n", kNew);
    SetTimeNs(win, kNew, 123456789);
    Win("SETUP.INI", "[setup]\n", kNew);
    fs::remove(tmp / "c/WINDOWS/CONTROL.INI");
    Press();
    ASSERT_TRUE(session.idle);
    ASSERT_EQ(session.store.historyNumber, 1u);

    RunHistory history = History();
    const HistoryIndex index = history.List();
    ASSERT_EQ(index.runs.size(), 1u);
    const HistoryRun& run = index.runs[0];
    EXPECT_FALSE(run.damaged);
    EXPECT_EQ(run.field, "c:\\windows\\*.ini");
    EXPECT_EQ(run.dirPart, "c:\\windows\\");
    EXPECT_EQ(run.startTime, session.startTime);
    EXPECT_EQ(run.stopSeconds, session.stopSeconds);
    EXPECT_EQ(run.owner, RunOwner::Window);
    EXPECT_EQ(run.commandLine, (std::vector<std::string>{"wine", "setup.exe"}));
    EXPECT_EQ(run.added, 1u);
    EXPECT_EQ(run.deleted, 1u);
    EXPECT_EQ(run.updated, 1u);
    EXPECT_GT(run.copyBytes, 0u);

    const HistoryOpen opened = history.Open(1);
    ASSERT_TRUE(opened.ok());
    ASSERT_EQ(opened.report.rows.size(), session.rows.size());
    for (std::size_t i = 0; i < session.rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(opened.report.rows[i].text, session.rows.Text(i));
        EXPECT_EQ(opened.report.rows[i].name, session.rows.Name(i));
    }
    // The listing keeps its seconds; the history keeps the nanoseconds beside them.
    const ReportRow& updated = opened.report.rows[0];
    EXPECT_EQ(updated.name, "win.ini");
    EXPECT_EQ(updated.time, "95/07/15 18:30:00");
    EXPECT_EQ(updated.mtimeNs, kNew * kNs + 123456789);
    EXPECT_EQ(opened.report.rows[2].mtimeNs, kOld * kNs);

    // The contents are the run's own, whatever happens to the files afterwards, and after
    // the next run has replaced the run store.
    Win("WIN.INI", "rewritten\r\n", kNewer);
    Win("SETUP.INI", "rewritten\n", kNewer);
    Press();
    Press();
    ASSERT_EQ(session.store.historyNumber, 2u);
    const RowContentsOf contents = history.Contents(opened);
    EXPECT_EQ(contents(0).before, "[windows]\r\nload=\r\nrun=\r\n");
    EXPECT_EQ(contents(0).after, "[windows]\r\nload=setup.exe\r\nrun=\r\n");
    EXPECT_FALSE(contents(1).before);
    EXPECT_EQ(contents(1).after, "[setup]\n");
    EXPECT_EQ(contents(2).before, "[current]\r\n");
    EXPECT_FALSE(contents(2).after);

    // The unified diff of the kept run, applied with patch to its before-copies, gives the
    // state at its stop byte for byte.
    if (!HaveTool("patch")) GTEST_SKIP() << "patch is not installed";
    const std::string diff = UnifiedDiff(opened.report, contents);
    const std::string before = tmp.Dir("before");
    TempDir::Write(before + "/WIN.INI", *contents(0).before);
    TempDir::Write(tmp / "run.patch", diff);
    ASSERT_EQ(std::system(("cd '" + before + "' && patch -p0 -s --batch -i '" +
                           (tmp / "run.patch") + "' >/dev/null 2>&1")
                              .c_str()),
              0)
        << diff;
    EXPECT_EQ(TempDir::Read(before + "/WIN.INI"), *contents(0).after);
}

// A history that cannot be written is told in one box; the stop itself stands, and the
// run store keeps the run for its diffs and its undo.
TEST_F(RunHistoryTest, AStopWhoseHistoryCannotBeWrittenSaysSoAndStands) {
    Win("WIN.INI", "[windows]\r\n", kOld);
    TempDir::Write(Root() + "/runs", "not a directory");
    Press();
    Win("WIN.INI", "[windows]\r\nload=x\r\n", kNew);
    Press();
    ASSERT_TRUE(session.idle);
    EXPECT_EQ(session.store.historyNumber, 0u);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text.rfind(T().historyNotSaved + "\n", 0), 0u) << box.shown[0].text;
    EXPECT_EQ(store.Load().state, StoreState::Stopped);
    EXPECT_EQ(TempDir::Read(Root() + "/runs"), "not a directory");
}

// How a name fares in two real installs, each code once, from the runs the history kept.
TEST_F(RunHistoryTest, TwoKeptRunsCompareNameByName) {
    Win("KIND.INI", "k\n", kOld);
    Win("BASE.INI", "b\n", kOld);
    Press();
    for (const char* name : {"SAME.INI", "BUILD.INI", "ONLYA.INI"}) Win(name, "1\n", kNew);
    Win("KIND.INI", "k1\n", kNew);  // updated in the first install
    Press();
    // Between the installs the first version goes, but for KIND.INI.
    for (const char* name : {"SAME.INI", "BUILD.INI", "ONLYA.INI"})
        fs::remove(tmp / ("c/WINDOWS/" + std::string(name)));
    Press();
    Win("SAME.INI", "1\n", kNew);            // the same build
    Win("BUILD.INI", "2\n", kNewer);         // another build
    fs::remove(tmp / "c/WINDOWS/KIND.INI");  // deleted in the second
    Win("ONLYB.INI", "2\n", kNewer);
    Press();
    RunHistory history = History();
    ASSERT_EQ(Numbers(history), (std::vector<std::uint32_t>{2, 1}));
    const HistoryOpen a = history.Open(1);
    const HistoryOpen b = history.Open(2);
    ASSERT_TRUE(a.ok() && b.ok());
    const ReportComparison c = ReportComparison::Of(a.report, b.report);
    ASSERT_FALSE(c.refused);
    EXPECT_FALSE(c.fieldsDiffer);
    struct Line {
        std::string name;
        CompareCode code;
    };
    const std::vector<Line> expected = {
        {"same.ini", CompareCode::Same},         {"onlyb.ini", CompareCode::OnlyB},
        {"onlya.ini", CompareCode::OnlyA},       {"kind.ini", CompareCode::KindDiffers},
        {"build.ini", CompareCode::TimeDiffers},
    };
    ASSERT_EQ(c.lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(c.lines[i].name, expected[i].name);
        EXPECT_EQ(c.lines[i].code, expected[i].code);
    }

    // Runs of another directory are refused, another field of the same directory warned.
    Win("X.TXT", "x\n", kOld);
    Press("C:\\WINDOWS\\*.TXT");
    Win("Y.TXT", "y\n", kNew);
    Press("C:\\WINDOWS\\*.TXT");
    tmp.Dir("c/OTHER");
    Win("../OTHER/Z.INI", "z\n", kOld);
    Press("C:\\OTHER\\*.INI");
    Win("../OTHER/W.INI", "w\n", kNew);
    Press("C:\\OTHER\\*.INI");
    const HistoryOpen txt = history.Open(3);
    const HistoryOpen other = history.Open(4);
    ASSERT_TRUE(txt.ok() && other.ok());
    const ReportComparison warned = ReportComparison::Of(a.report, txt.report);
    EXPECT_FALSE(warned.refused);
    EXPECT_TRUE(warned.fieldsDiffer);
    EXPECT_FALSE(warned.excludesDiffer);
    EXPECT_TRUE(ReportComparison::Of(a.report, other.report).refused);

    // Two walks of one tree with other excludes: each run keeps its list, and the two are
    // compared with the warning.
    Press("C:\\WINDOWS\\**\\*.INI;!base.ini");
    Win("TREE.INI", "t\n", kNewer);
    Press("C:\\WINDOWS\\**\\*.INI;!base.ini");
    Press("C:\\WINDOWS\\**\\*.INI;!kind.ini");
    Win("TREE2.INI", "t\n", kNewer);
    Press("C:\\WINDOWS\\**\\*.INI;!kind.ini");
    const auto [treeA, treeB] = history.OpenTwo(5, 6);
    ASSERT_TRUE(treeA.ok() && treeB.ok());
    EXPECT_EQ(history.List().runs.front().excludes, treeB.report.excludes);
    EXPECT_NE(
        std::find_if(treeA.report.excludes.begin(), treeA.report.excludes.end(),
                     [](const std::string& e) { return e.find("!base.ini") != std::string::npos; }),
        treeA.report.excludes.end());
    const ReportComparison trees = ReportComparison::Of(treeA.report, treeB.report);
    EXPECT_FALSE(trees.refused);
    EXPECT_TRUE(trees.excludesDiffer);
    EXPECT_EQ(WarningTexts(trees, treeA.report, treeB.report).size(), 2u);
}

// The limits keep the newest runs and drop the oldest; a pinned run stays and counts toward
// neither limit; the run just added stays whatever it takes.
TEST_F(RunHistoryTest, TheLimitsDropTheOldestRunsAndPinsStay) {
    // Every run holds one copy of the same size that does not compress.
    const std::string content = testing::RandomBytes(7, 64 * 1024);
    RunHistory probe = History();
    ASSERT_TRUE(probe.Add(Synthetic("PROBE.INI", content)).outcome.ok());
    const std::uint64_t each = probe.List().runs.at(0).copyBytes;
    ASSERT_GT(each, 60u * 1024);
    ASSERT_TRUE(probe.Delete(1).ok());

    struct Case {
        const char* what;
        HistoryLimits limits;
        int adds;
        std::set<int> pinAfterAdding;  // the runs pinned as soon as they are in
        std::vector<std::uint32_t> kept;
    };
    const std::vector<Case> cases = {
        {"fewer runs than the limit", {50, HistoryLimits::kDefaultBytes}, 3, {}, {4, 3, 2}},
        {"the run limit", {3, HistoryLimits::kDefaultBytes}, 6, {}, {7, 6, 5}},
        {"a pinned run counts toward neither", {2, 2 * each}, 5, {2}, {6, 5, 2}},
        {"the byte limit", {50, 2 * each + each / 2}, 5, {}, {6, 5}},
        {"the newest run stays past the byte limit", {50, 1}, 3, {}, {4}},
        {"every run pinned", {1, 1}, 3, {2, 3, 4}, {4, 3, 2}},
    };
    const RunToKeep keep = Synthetic("RUN.INI", content);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunHistory history = History(c.limits);
        for (std::uint32_t n : Numbers(history)) ASSERT_TRUE(history.Delete(n).ok());
        // The runs as the case names them: the first one added is 2, the next 3, ...
        std::vector<std::uint32_t> numbers;
        auto label = [&numbers](std::uint32_t n) {
            return static_cast<int>(std::find(numbers.begin(), numbers.end(), n) -
                                    numbers.begin()) +
                   2;
        };
        for (int i = 0; i < c.adds; ++i) {
            const HistoryAdded added = history.Add(keep);
            ASSERT_TRUE(added.outcome.ok()) << added.outcome.detail;
            numbers.push_back(added.number);
            if (c.pinAfterAdding.count(i + 2)) {
                ASSERT_TRUE(history.SetPinned(added.number, true).ok());
            }
        }
        std::vector<std::uint32_t> kept;
        for (std::uint32_t n : c.kept) kept.push_back(numbers.at(n - 2));
        EXPECT_EQ(Numbers(history), kept);
        for (const HistoryRun& run : history.List().runs) {
            EXPECT_EQ(run.pinned, c.pinAfterAdding.count(label(run.number)) > 0);
        }
        EXPECT_TRUE(Hidden().empty());
    }

    // A number is never given again, not even once its run is gone.
    {
        RunHistory history = History();
        const std::vector<std::uint32_t> before = Numbers(history);
        ASSERT_FALSE(before.empty());
        ASSERT_TRUE(history.Delete(before.front()).ok());
        const HistoryAdded added = history.Add(keep);
        ASSERT_TRUE(added.outcome.ok());
        EXPECT_EQ(added.number, before.front() + 1);
    }

    // The note and the pin are kept apart from the run and survive each other.
    RunHistory history = History();
    const std::uint32_t n = Numbers(history).front();
    ASSERT_TRUE(history.SetNote(n, "v1\r\nsetup").ok());
    ASSERT_TRUE(history.SetPinned(n, false).ok());
    EXPECT_EQ(history.List().runs.front().note, "v1  setup");
    EXPECT_FALSE(history.List().runs.front().pinned);
    EXPECT_TRUE(history.Open(n).ok());
}

// A run whose files were cut, altered or written by a later version is shown damaged with
// why, never opened, never dropped by the limits; the other runs still open; Delete removes
// it.
TEST_F(RunHistoryTest, ADamagedRunIsShownAndLeftAloneWhileTheOthersOpen) {
    using record_lines::SealRecords;
    struct Case {
        const char* what;
        const char* file;
        std::function<std::string(const std::string&)> damage;  // empty: the file removed
        bool listedDamaged;
        ManifestProblem problem;
    };
    const std::vector<Case> cases = {
        {"summary cut", "summary", [](const std::string& s) { return s.substr(0, s.size() / 2); },
         true, ManifestProblem::Truncated},
        {"summary altered", "summary",
         [](std::string s) {
             s[s.find("counts") + 7] ^= 1;
             return s;
         },
         true, ManifestProblem::ChecksumWrong},
        {"summary of a later version", "summary",
         [](const std::string& s) {
             std::string body = s.substr(0, s.rfind("checksum "));
             body.replace(0, body.find('\n'), "TOLMI-HISTORY 2");
             return SealRecords(body);
         },
         true, ManifestProblem::NewerVersion},
        {"summary gone", "summary", [](const std::string&) { return std::string(); }, true,
         ManifestProblem::Truncated},
        {"report cut", "report", [](const std::string& s) { return s.substr(0, s.size() - 5); },
         false, ManifestProblem::Truncated},
        {"report altered", "report",
         [](std::string s) {
             s[s.find("\nr A ") + 3] = 'U';
             return s;
         },
         false, ManifestProblem::ChecksumWrong},
        {"report of another run", "report",
         [](const std::string&) {
             return SealRecords(
                 "TOLMI-HISTORY-REPORT 1\nrows 0\npieces 0\nsysfiles 0\n"
                 "excluded 0\nunreadable 0\nincomplete 0\n");
         },
         false, ManifestProblem::Malformed},
        {"report of a later version", "report",
         [](const std::string& s) {
             std::string body = s.substr(0, s.rfind("checksum "));
             body.replace(0, body.find('\n'), "TOLMI-HISTORY-REPORT 9");
             return SealRecords(body);
         },
         false, ManifestProblem::NewerVersion},
    };
    const std::string content = testing::RandomBytes(3, 4096);
    const RunToKeep keep = Synthetic("A.INI", content);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A limit of two runs would drop the oldest for the third: a run the index shows
        // damaged stays. One whose report alone is damaged looks whole until it is opened,
        // and goes the way of the others.
        RunHistory history = History({c.listedDamaged ? 2u : 50u, HistoryLimits::kDefaultBytes});
        for (std::uint32_t n : Numbers(history)) ASSERT_TRUE(history.Delete(n).ok());
        const std::uint32_t a = history.Add(keep).number;
        const std::uint32_t b = history.Add(keep).number;
        ASSERT_NE(a, 0u);
        ASSERT_EQ(b, a + 1);
        const std::string file = history.RunDirectory(a) + "/" + c.file;
        const std::string damaged = c.damage(TempDir::Read(file));
        if (damaged.empty()) {
            fs::remove(file);
        } else {
            TempDir::Write(file, damaged);
        }
        const std::uint32_t third = history.Add(keep).number;
        ASSERT_EQ(third, b + 1);
        const HistoryIndex index = history.List();
        const auto listed = std::find_if(index.runs.begin(), index.runs.end(),
                                         [a](const HistoryRun& r) { return r.number == a; });
        ASSERT_NE(listed, index.runs.end());
        EXPECT_EQ(listed->damaged, c.listedDamaged);
        if (c.listedDamaged) {
            EXPECT_EQ(listed->problem, c.problem);
            EXPECT_FALSE(history.SetPinned(a, true).ok());
        }
        const HistoryOpen opened = history.Open(a);
        EXPECT_FALSE(opened.ok());
        EXPECT_EQ(opened.run.problem, c.problem);
        EXPECT_TRUE(opened.report.rows.empty());
        for (std::uint32_t n : {b, third}) {
            const HistoryOpen opened = history.Open(n);
            ASSERT_TRUE(opened.ok()) << n;
            EXPECT_EQ(history.Contents(opened)(0).after, content);
        }
        ASSERT_TRUE(history.Delete(a).ok());
        EXPECT_FALSE(fs::exists(history.RunDirectory(a)));
    }

    // A copy that does not check out gives no content; the run itself opens.
    RunHistory history = History();
    const std::uint32_t n = history.Add(keep).number;
    const std::string pack = history.RunDirectory(n) + "/copies";
    std::string bytes = TempDir::Read(pack);
    bytes[bytes.size() / 2] ^= 0x55;
    TempDir::Write(pack, bytes);
    const HistoryOpen opened = history.Open(n);
    ASSERT_TRUE(opened.ok());
    EXPECT_FALSE(history.Contents(opened)(0).after);
}

// A run of many rows, read in pieces side by side, comes back row for row; a piece that
// does not begin where its offset says is refused.
TEST_F(RunHistoryTest, ALargeRunComesBackRowForRow) {
    RunToKeep keep = Synthetic("ONE.INI", "1\n");
    keep.limits.enabled = false;
    keep.report.rows.clear();
    constexpr std::size_t kRows = 10'000;  // a few pieces and a short one
    for (std::size_t i = kRows; i-- > 0;) {
        ReportRow row;
        row.kind = i % 3 == 0 ? RowKind::Added : i % 3 == 1 ? RowKind::Deleted : RowKind::Updated;
        row.name = "file" + std::to_string(100000 + i) + (i % 7 == 0 ? " x%.ini" : ".ini");
        row.time = "95/07/15 18:30:00";
        row.mtimeNs = kNew * kNs + static_cast<std::int64_t>(i);
        row.hostPath = i % 5 == 0 ? "/elsewhere/" + row.name : keep.report.hostDir + "/" + row.name;
        row.text = i % 11 == 0 ? "listed\t" + row.name
                               : KindWord(row.kind) + "\t" + row.name + "\t" + row.time;
        row.exactName = i % 2 == 0;
        keep.report.rows.push_back(row);
    }
    RunHistory history = History();
    const HistoryAdded added = history.Add(keep);
    ASSERT_TRUE(added.outcome.ok());
    const HistoryOpen opened = history.Open(added.number);
    ASSERT_TRUE(opened.ok());
    ASSERT_EQ(opened.report.rows.size(), kRows);
    ASSERT_EQ(opened.copies.size(), kRows);
    for (std::size_t i = 0; i < kRows; ++i) {
        const ReportRow& want = keep.report.rows[i];
        const ReportRow& got = opened.report.rows[i];
        ASSERT_EQ(got.name, want.name) << i;
        ASSERT_EQ(got.kind, want.kind) << i;
        ASSERT_EQ(got.mtimeNs, want.mtimeNs) << i;
        ASSERT_EQ(got.hostPath, want.hostPath) << i;
        ASSERT_EQ(got.text, want.text) << i;
        ASSERT_EQ(got.exactName, want.exactName) << i;
        ASSERT_FALSE(opened.copies[i].before.has());
    }
    const auto [a, b] = history.OpenTwo(added.number, added.number);
    EXPECT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(b.report.rows.size(), kRows);
    // The rows alone, as views of the file: the same rows, their fields that hold a blank or
    // a "%" decoded, the others the file's own bytes.
    {
        const auto [rowsA, rowsB] = history.OpenRowsTwo(added.number, added.number);
        ASSERT_TRUE(rowsA.ok() && rowsB.ok());
        ASSERT_EQ(rowsB.Rows().size(), kRows);
        EXPECT_EQ(rowsB.head.dirPart, keep.report.dirPart);
        EXPECT_EQ(rowsB.head.hostDir, keep.report.hostDir);
        EXPECT_TRUE(rowsB.head.rows.empty());
        const std::string_view file = rowsB.text.View();
        for (std::size_t i = 0; i < kRows; ++i) {
            const ReportRow& want = keep.report.rows[i];
            const ReportRowView& view = rowsB.Rows()[i];
            const ReportRow got = view.Row(rowsB.head.hostDir);
            ASSERT_EQ(got.name, want.name) << i;
            ASSERT_EQ(got.kind, want.kind) << i;
            ASSERT_EQ(got.time, want.time) << i;
            ASSERT_EQ(got.mtimeNs, want.mtimeNs) << i;
            ASSERT_EQ(got.hostPath, want.hostPath) << i;
            ASSERT_EQ(got.text, want.text) << i;
            ASSERT_EQ(got.exactName, want.exactName) << i;
            const bool inFile = view.name.data() >= file.data() &&
                                view.name.data() < file.data() + file.size();
            ASSERT_EQ(inFile, want.name.find_first_of(" %") == std::string::npos) << i;
        }
        const ReportComparison same =
            ReportComparison::Of(rowsA.head, rowsA.Rows(), rowsB.head, rowsB.Rows());
        EXPECT_EQ(same.Count(CompareCode::Same), kRows);
    }

    // The second piece's offset one byte off: the run does not open.
    const std::string file = history.RunDirectory(added.number) + "/report";
    std::string text = TempDir::Read(file);
    const std::size_t line = text.find("\npieces ") + 1;
    const std::size_t end = text.find('\n', line);
    std::string pieces = text.substr(line, end - line);
    const std::size_t second = pieces.find(' ', pieces.find(' ', pieces.find(' ') + 1) + 1) + 1;
    pieces.insert(second, "1");
    text = record_lines::SealRecords(text.substr(0, line) + pieces +
                                     text.substr(end, text.rfind("checksum ") - end));
    TempDir::Write(file, text);
    EXPECT_EQ(history.Open(added.number).run.problem, ManifestProblem::Malformed);
    const auto [damagedA, damagedB] = history.OpenRowsTwo(added.number, added.number);
    EXPECT_EQ(damagedB.run.problem, ManifestProblem::Malformed);
    EXPECT_TRUE(damagedB.Rows().empty());
}

// The rows of a run read as views carry no copy record; a row's records read alone from its
// piece of the report are the records the run opened whole holds, in every piece, and its
// copy gives the same bytes.
TEST_F(RunHistoryTest, OneRowsCopyRecordsReadAloneAreTheRunsOwn) {
    RunToKeep keep = Synthetic("ONE.INI", "1\n");
    keep.report.rows.clear();
    constexpr std::size_t kRows = 9'000;  // three pieces
    for (std::size_t i = kRows; i-- > 0;) {
        ReportRow row;
        row.kind = i % 10 == 4 ? RowKind::Added : RowKind::Deleted;
        row.name = "file" + std::to_string(100000 + i) + ".ini";
        row.time = "95/07/15 18:30:00";
        row.mtimeNs = kNew * kNs;
        row.hostPath = keep.report.hostDir + "/" + row.name;
        row.text = KindWord(row.kind) + "\t" + row.name + "\t" + row.time;
        // Now and then a file that is there at the stop, so that it gets an after-copy; the
        // other added files are gone, a reason of their own for having none.
        if (i % 1000 == 4)
            Win(row.name, "content of " + row.name + "\n", kNew);
        keep.report.rows.push_back(row);
    }
    RunHistory history = History();
    const HistoryAdded added = history.Add(keep);
    ASSERT_TRUE(added.outcome.ok());
    const HistoryOpen opened = history.Open(added.number);
    ASSERT_TRUE(opened.ok());
    const auto [rows, same] = history.OpenRowsTwo(added.number, added.number);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.Rows().size(), kRows);
    const HistoryCopies none;
    const HistoryRowCopies& plain = none[0];
    std::size_t withCopy = 0, ofTheirOwn = 0;
    for (std::size_t i = 0; i < kRows; ++i) {
        const HistoryRowCopies& want = opened.copies[i];
        const bool copied = want.after.has();
        const bool own = !(want.before == plain.before && want.after == plain.after);
        ofTheirOwn += own ? 1 : 0;
        // Every row with a record of its own, the first and last of each piece, and some of
        // the others.
        if (!own && i % 4096 != 0 && i % 4096 != 4095 && i % 97 != 0) continue;
        SCOPED_TRACE(i);
        const HistoryRowCopies got = RunHistory::CopiesOf(rows, i);
        EXPECT_EQ(got.before, want.before);
        EXPECT_EQ(got.after, want.after);
        if (!copied) continue;
        ++withCopy;
        const std::optional<std::string> bytes = history.CopyContents(rows, got.after);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, "content of " + keep.report.rows[i].name + "\n");
        EXPECT_EQ(bytes, history.Contents(opened)(i).after);
    }
    EXPECT_EQ(withCopy, kRows / 1000);
    EXPECT_EQ(ofTheirOwn, kRows / 10);
    // Past the rows, or of a run that did not open: no copy.
    EXPECT_FALSE(RunHistory::CopiesOf(rows, kRows).after.has());
    EXPECT_FALSE(RunHistory::CopiesOf(HistoryRows{}, 0).after.has());
}

// Two programs adding at once: every run gets a number of its own and is whole.
TEST_F(RunHistoryTest, TwoProgramsAddingAtOnceKeepEveryRun) {
    const std::string content = testing::RandomBytes(5, 8192);
    const RunToKeep keep = Synthetic("SHARED.INI", content);
    constexpr int kWriters = 4;
    constexpr int kEach = 5;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            HostCompressedFiles own;
            RunHistory history(own, Root());
            int failed = 0;
            for (int i = 0; i < kEach; ++i) {
                if (!history.Add(keep).outcome.ok()) ++failed;
            }
            ::_exit(failed);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    RunHistory history = History();
    std::vector<std::uint32_t> numbers = Numbers(history);
    ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kWriters * kEach));
    std::sort(numbers.begin(), numbers.end());
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i + 1);
    for (std::uint32_t n : numbers) {
        const HistoryOpen opened = history.Open(n);
        ASSERT_TRUE(opened.ok()) << n;
        EXPECT_EQ(history.Contents(opened)(0).after, content);
    }
    EXPECT_TRUE(Hidden().empty());
}

// A kill at every writing step of an add (including the drop of the oldest run it makes
// room by): the run is whole or absent, so is the one dropped, and the next writer removes
// what the killed one left hidden.
TEST_F(RunHistoryTest, AKillAtAnyStepOfAnAddLeavesEveryRunWholeOrAbsent) {
    const std::string content = testing::RandomBytes(9, 4096);
    const HistoryLimits limits{2, HistoryLimits::kDefaultBytes};
    {
        RunHistory history = History(limits);
        ASSERT_TRUE(history.Add(Synthetic("FIRST.INI", content)).outcome.ok());
        ASSERT_TRUE(history.Add(Synthetic("SECOND.INI", content)).outcome.ok());
    }
    const RunToKeep keep = Synthetic("NEXT.INI", content);
    int killed = 0;
    int leftHidden = 0;  // kills that landed while the run was hidden or on its way out
    bool finished = false;
    for (int at = 1; at <= 200 && !finished; ++at) {
        SCOPED_TRACE(at);
        const std::vector<std::uint32_t> before = Numbers(History(limits));
        const pid_t pid = ::fork();
        if (pid == 0) {
            FaultAtCall faulty;
            faulty.fault = FaultAtCall::Fault::Kill;
            faulty.at = at;
            RunHistory history(faulty, Root(), limits);
            ::_exit(history.Add(keep).outcome.ok() ? 0 : 1);
        }
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            finished = true;
        } else {
            ASSERT_EQ(WTERMSIG(status), SIGKILL);
            ++killed;
            if (!Hidden().empty()) ++leftHidden;
        }
        RunHistory history = History(limits);
        const std::vector<std::uint32_t> after = Numbers(history);
        // Every run listed is whole; the new one came or did not, and the oldest went or not.
        for (std::uint32_t n : after) {
            const HistoryOpen opened = history.Open(n);
            ASSERT_TRUE(opened.ok()) << n;
            EXPECT_EQ(history.Contents(opened)(0).after, content);
        }
        ASSERT_FALSE(after.empty());
        EXPECT_GE(after.front(), before.front());
        EXPECT_LE(after.size(), before.size() + 1);
        EXPECT_GE(after.size(), 2u);
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(killed, 8);
    EXPECT_GE(leftHidden, 4);
    // The next writer clears what the kills left.
    RunHistory history = History(limits);
    ASSERT_TRUE(history.Add(keep).outcome.ok());
    EXPECT_TRUE(Hidden().empty());
    EXPECT_EQ(Numbers(history).size(), 2u);
}

// A full disk at any writing step: the add fails and says so, or succeeds whole; the runs
// there were are all still there, and nothing hidden stays.
TEST_F(RunHistoryTest, AFullDiskAtAnyStepLosesNothing) {
    const std::string content = testing::RandomBytes(11, 4096);
    {
        RunHistory history = History();
        ASSERT_TRUE(history.Add(Synthetic("FIRST.INI", content)).outcome.ok());
    }
    const RunToKeep keep = Synthetic("NEXT.INI", content);
    int failed = 0;
    bool succeeded = false;
    for (int at = 1; at <= 200 && !succeeded; ++at) {
        SCOPED_TRACE(at);
        FaultAtCall faulty;
        faulty.fault = FaultAtCall::Fault::DiskFull;
        faulty.at = at;
        const std::vector<std::uint32_t> before = Numbers(History());
        RunHistory history(faulty, Root());
        const HistoryAdded added = history.Add(keep);
        const std::vector<std::uint32_t> after = Numbers(History());
        if (added.outcome.ok()) {
            succeeded = faulty.calls < at;  // the fault was never reached
            ASSERT_NE(added.number, 0u);
            EXPECT_EQ(after.front(), added.number);
            EXPECT_TRUE(History().Open(added.number).ok());
            if (!succeeded) {
                ASSERT_TRUE(History().Delete(added.number).ok());
            }
        } else {
            ++failed;
            EXPECT_EQ(added.number, 0u);
            EXPECT_EQ(added.outcome.detail, "No space left on device");
            EXPECT_EQ(after, before);
        }
        EXPECT_TRUE(Hidden().empty());
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GE(failed, 5);
    EXPECT_TRUE(History().Open(1).ok());
}

}  // namespace
}  // namespace tolmi
