#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "monitor/RunReport.h"
#include "monitor/SystemFiles.h"
#include "monitor/Texts.h"
#include "platform/HostLauncher.h"
#include "platform/Text.h"
#include "tests/FileSizeLimit.h"
#include "tests/InChild.h"
#include "tests/PermissionsEnforced.h"
#include "tests/TempDir.h"
#include "tests/TestMachine.h"

namespace tolmi {
namespace {

using testing::TempDir;

constexpr std::int64_t kStartTime = 1'000'000'000;
constexpr std::int64_t kLaterTime = kStartTime + 3600;

// CP932 of the fixed texts, written out so that the test does not lean on the converter.
const std::string kNo = "\x20\x82\xcc";  // " の"
const std::string kDetected =
    "\x8d\x73\x88\xc8\x8d\x7e\x82\xc5\x95\xcf\x8d\x58\x89\xd3\x8f\x8a\x82\xf0\x8c\x9f\x8f\x6f"
    "\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";  // 行以降で変更箇所を検出しました。
const std::string kAsk =
    "\x83\x47\x83\x66\x83\x42\x83\x5e\x82\xc5\x8a\x6d\x94\x46\x82\xb5\x82\xdc\x82\xb7\x82\xa9"
    " ?";  // エディタで確認しますか ?

std::string ExpectedQuestion(const std::string& path, const std::string& line) {
    return path + kNo + " " + line + kDetected + "\n" + kAsk;
}

// C: at <temp>/c with the boot files in its root, Windows in C:\WINDOWS, the program in
// C:\TOLMI.
class SystemFilesTest : public ::testing::Test, protected testing::TestMachine {
  protected:
    SystemFilesTest() {
        tmp.Dir("c/windows");
        tmp.Dir("c/tolmi");
        const char* names[4][2] = {{"C:\\config.sys", "C:\\TOLMI\\config.BAK"},
                                   {"C:\\autoexec.bat", "C:\\TOLMI\\autoexec.BAK"},
                                   {"C:\\WINDOWS\\win.ini", "C:\\TOLMI\\win.BAK"},
                                   {"C:\\WINDOWS\\system.ini", "C:\\TOLMI\\system.BAK"}};
        for (int i = 0; i < 4; ++i) {
            model.paths.systemFiles[i].path = names[i][0];
            model.paths.systemFiles[i].backupPath = names[i][1];
        }
        model.paths.editorCommand = "notepad.exe";
    }

    // Writes a system file (host path relative to the temp dir) with its time.
    std::string Write(const std::string& rel, const std::string& bytes,
                      std::int64_t time = kStartTime) {
        std::string host = tmp.File(rel, bytes);
        TempDir::SetTime(host, time);
        return host;
    }

    void Tick(bool config, bool autoexec, bool winIni, bool systemIni) {
        model.options.backup[0] = config;
        model.options.backup[1] = autoexec;
        model.options.backup[2] = winIni;
        model.options.backup[3] = systemIni;
    }

    bool Exists(const std::string& rel) const { return std::filesystem::exists(tmp / rel); }

    static void SetTime(const std::string& host, std::int64_t seconds, long nanoseconds) {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
    }

    // The stamp a file has now, as a backup records it.
    std::string StampNow(const std::string& rel) const {
        std::optional<FileStamp> stamp = fs.Stamp(tmp / rel);
        return stamp ? SystemFileStamp(*stamp) : "";
    }
};

TEST_F(SystemFilesTest, BackupCopiesTickedFilesOnlyAndRecordsTheirStamps) {
    Write("c/config.sys", "FILES=30\r\n");
    Write("c/autoexec.bat", "PATH C:\\\r\n");
    Write("c/windows/win.ini", "[windows]\r\n");
    Write("c/windows/system.ini", "[boot]\r\n");
    Tick(true, false, true, false);

    BackupSystemFiles(model.session, model.options, model.paths, services);

    EXPECT_EQ(TempDir::Read(tmp / "c/tolmi/config.BAK"), "FILES=30\r\n");
    EXPECT_EQ(TempDir::Read(tmp / "c/tolmi/win.BAK"), "[windows]\r\n");
    EXPECT_FALSE(Exists("c/tolmi/autoexec.BAK"));
    EXPECT_FALSE(Exists("c/tolmi/system.BAK"));
    EXPECT_EQ(model.session.backupStamps[0], StampNow("c/config.sys"));
    EXPECT_EQ(model.session.backupStamps[1], "");
    EXPECT_EQ(model.session.backupStamps[2], StampNow("c/windows/win.ini"));
    EXPECT_EQ(model.session.backupStamps[3], "");
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(SystemFilesTest, LaterStartReplacesTickedCopiesAndKeepsUntickedOnes) {
    Write("c/config.sys", "old config\r\n");
    Write("c/windows/win.ini", "old win\r\n");
    Tick(true, false, true, false);
    BackupSystemFiles(model.session, model.options, model.paths, services);

    const std::string firstWinStamp = StampNow("c/windows/win.ini");
    Write("c/config.sys", "new config\r\n", kLaterTime);
    Write("c/windows/win.ini", "new win\r\n", kLaterTime);
    Tick(true, false, false, false);
    BackupSystemFiles(model.session, model.options, model.paths, services);

    EXPECT_EQ(TempDir::Read(tmp / "c/tolmi/config.BAK"), "new config\r\n");
    EXPECT_EQ(model.session.backupStamps[0], StampNow("c/config.sys"));
    EXPECT_EQ(TempDir::Read(tmp / "c/tolmi/win.BAK"), "old win\r\n");
    EXPECT_EQ(model.session.backupStamps[2], firstWinStamp);

    // The stop compares win.ini against the earlier copy and stamp.
    box.answers = {mb::kIdNo};
    CheckSystemFiles(model.session, model.paths, services);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, ExpectedQuestion("C:\\WINDOWS\\win.ini", "1"));
}

// Nothing to copy: the copy of an earlier run is the only one there is, and stays.
TEST_F(SystemFilesTest, MissingSystemFileAtStartKeepsTheOldCopyAndTheStamp) {
    tmp.File("c/tolmi/autoexec.BAK", "earlier copy\r\n");
    model.session.backupStamps[1] = "earlier";
    Tick(false, true, false, false);

    BackupSystemFiles(model.session, model.options, model.paths, services);

    EXPECT_EQ(TempDir::Read(tmp / "c/tolmi/autoexec.BAK"), "earlier copy\r\n");
    EXPECT_EQ(model.session.backupStamps[1], "earlier");
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(SystemFilesTest, NeverStampedFileIsSkippedAtStop) {
    Tick(true, true, true, true);
    BackupSystemFiles(model.session, model.options, model.paths,
                      services);  // none of the four exists
    Write("c/config.sys", "FILES=30\r\n", kLaterTime);

    CheckSystemFiles(model.session, model.paths, services);

    EXPECT_TRUE(box.shown.empty());
    for (const std::string& stamp : model.session.backupStamps) EXPECT_EQ(stamp, "");
}

// A copy that cannot be made (its place taken by a directory, a system file that cannot be
// read, a disk that fills up) never costs the copy of the previous run, which may be the
// only one the user has. One box at the start names each such file and the reason; those
// files are not compared at the stop, since their copy is not from this run.
TEST_F(SystemFilesTest, FailedBackupKeepsThePreviousCopyAndIsNamedAtTheStart) {
    Write("c/config.sys", "FILES=30\r\n");
    tmp.Dir("c/tolmi/config.BAK");
    std::string autoexec = Write("c/autoexec.bat", "PATH C:\\\r\n");
    tmp.File("c/tolmi/autoexec.BAK", "previous autoexec\r\n");
    Write("c/windows/win.ini", std::string(8192, 'w') + "\r\n");
    tmp.File("c/tolmi/win.BAK", "previous win\r\n");
    Write("c/windows/system.ini", "[boot]\r\n");
    Tick(true, true, true, true);

    ASSERT_EQ(::chmod(autoexec.c_str(), 0), 0);
    {
        testing::PermissionsEnforced enforced;
        testing::FileSizeLimit fullDisk(4096);
        BackupSystemFiles(model.session, model.options, model.paths, services);
    }
    ASSERT_EQ(::chmod(autoexec.c_str(), 0644), 0);

    ASSERT_EQ(box.shown.size(), 1u);
    const std::string& text = box.shown[0].text;
    EXPECT_EQ(text.rfind(T().backupFailed, 0), 0u) << text;
    for (const char* path : {"C:\\config.sys", "C:\\autoexec.bat", "C:\\WINDOWS\\win.ini"}) {
        const std::string named = "\n" + std::string(path) + ": ";
        std::size_t at = text.find(named);
        ASSERT_NE(at, std::string::npos) << path;
        std::size_t end = text.find('\n', at + 1);
        EXPECT_GT((end == std::string::npos ? text.size() : end) - at, named.size())
            << "no reason for " << path;
    }
    EXPECT_EQ(text.find("system.ini"), std::string::npos);
    EXPECT_EQ(box.shown[0].style, mb::kOk + mb::kIconExclamation);

    EXPECT_TRUE(std::filesystem::is_directory(tmp / "c/tolmi/config.BAK"));
    EXPECT_EQ(TempDir::Read(tmp / "c/tolmi/autoexec.BAK"), "previous autoexec\r\n");
    EXPECT_EQ(TempDir::Read(tmp / "c/tolmi/win.BAK"), "previous win\r\n");
    EXPECT_EQ(TempDir::Read(tmp / "c/tolmi/system.BAK"), "[boot]\r\n");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(tmp / "c/tolmi"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"autoexec.BAK", "config.BAK", "system.BAK", "win.BAK"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(model.session.backupStamps[i], "") << i;
    EXPECT_EQ(model.session.backupStamps[3], StampNow("c/windows/system.ini"));

    Write("c/config.sys", "FILES=40\r\n", kLaterTime);
    Write("c/autoexec.bat", "PATH D:\\\r\n", kLaterTime);
    Write("c/windows/win.ini", "[windows]\r\n", kLaterTime);
    Write("c/windows/system.ini", "[Boot]\r\n", kLaterTime);
    box.shown.clear();
    box.answers = {mb::kIdNo};
    CheckSystemFiles(model.session, model.paths, services);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, ExpectedQuestion("C:\\WINDOWS\\system.ini", "1"));
}

// The stamp keeps the host's full modification time and the size: an installer that
// rewrites a file within the second the run started (a run begun from the command line)
// is still seen. A file whose time and size are both unchanged is not compared.
TEST_F(SystemFilesTest, ChangeWithinTheSecondOfTheStartIsSeen) {
    struct Case {
        const char* what;
        std::string after;
        long nanoseconds;  // of the rewritten file, in the same second as the copy's
        bool compared;
    } cases[] = {
        {"same size, later in the same second", "B\r\n", 600'000'000, true},
        {"same time to the nanosecond, other size", "BB\r\n", 100'000'000, true},
        {"same time and size", "B\r\n", 100'000'000, false},
    };
    for (const Case& c : cases) {
        std::string host = Write("c/config.sys", "A\r\n");
        SetTime(host, kStartTime, 100'000'000);
        Tick(true, false, false, false);
        BackupSystemFiles(model.session, model.options, model.paths, services);
        Write("c/config.sys", c.after);
        SetTime(host, kStartTime, c.nanoseconds);
        box.shown.clear();
        box.answers = {mb::kIdNo};

        CheckSystemFiles(model.session, model.paths, services);

        EXPECT_EQ(box.shown.size(), c.compared ? 1u : 0u) << c.what;
    }
}
TEST_F(SystemFilesTest, LaterCopyWithoutPathsTouchesNothing) {
    Write("c/config.sys", "FILES=30\r\n");
    for (auto& r : model.paths.systemFiles) r = SystemFileBackup{};
    Tick(true, true, true, true);

    BackupSystemFiles(model.session, model.options, model.paths, services);
    Write("c/config.sys", "FILES=40\r\n", kLaterTime);
    CheckSystemFiles(model.session, model.paths, services);

    EXPECT_TRUE(std::filesystem::is_empty(tmp / "c/tolmi"));
    EXPECT_TRUE(box.shown.empty());
}

// The program directory is the Windows directory and the backup extension is "ini": the
// copy of win.ini would be win.ini itself.
TEST_F(SystemFilesTest, BackupNamingTheSystemFileItselfNeverDeletesIt) {
    std::string winIni = Write("c/windows/WIN.INI", "[windows]\r\nload=\r\n");
    model.paths.systemFiles[2].backupPath = "C:\\WINDOWS\\win.ini";
    model.paths.systemFiles[3].backupPath = "c:\\windows\\SYSTEM.ini";  // not there yet
    Write("c/windows/system.ini", "[boot]\r\n");
    Tick(false, false, true, true);

    BackupSystemFiles(model.session, model.options, model.paths, services);

    EXPECT_EQ(TempDir::Read(winIni), "[windows]\r\nload=\r\n");
    EXPECT_EQ(TempDir::Read(tmp / "c/windows/system.ini"), "[boot]\r\n");
    EXPECT_EQ(model.session.backupStamps[2], "");
    EXPECT_EQ(model.session.backupStamps[3], "");

    Write("c/windows/WIN.INI", "[windows]\r\nload=setup\r\n", kLaterTime);
    CheckSystemFiles(model.session, model.paths, services);
    EXPECT_TRUE(box.shown.empty());
}

struct CompareCase {
    const char* name;
    std::string copy;
    std::string current;
    bool timeChanged;
    const char* expectedLine;  // nullptr: no message
};

void PrintTo(const CompareCase& c, std::ostream* os) {
    *os << c.name;
}

class CompareTest : public SystemFilesTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(CompareTest, MessageNamesTheFirstDifferingLine) {
    const CompareCase& c = GetParam();
    Write("c/config.sys", c.copy);
    Tick(true, false, false, false);
    BackupSystemFiles(model.session, model.options, model.paths, services);
    Write("c/config.sys", c.current, c.timeChanged ? kLaterTime : kStartTime);
    box.answers = {mb::kIdNo};

    CheckSystemFiles(model.session, model.paths, services);

    if (!c.expectedLine) {
        EXPECT_TRUE(box.shown.empty());
        return;
    }
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, ExpectedQuestion("C:\\config.sys", c.expectedLine));
    EXPECT_EQ(box.shown[0].style, 36);
    EXPECT_FALSE(box.shown[0].title.has_value());
    EXPECT_TRUE(launcher.launches.empty());
}

const std::string kTwelve = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\nl\r\nm\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareTest,
    ::testing::Values(
        CompareCase{"TimeUnchangedContentChanged", "A\r\n", "B\r\n", false, nullptr},
        CompareCase{"TimeChangedContentEqual", kTwelve, kTwelve, true, nullptr},
        // Lines gained or lost at the end: the line after the shorter file's last one.
        CompareCase{"LinesAppended", "a\r\nb\r\n", "a\r\nb\r\nc\r\nd\r\n", true, "3"},
        CompareCase{"LineAppendedAfterALastLineWithoutEnd", "a\r\nb", "a\r\nb\r\nc", true, "3"},
        CompareCase{"TailRemoved", kTwelve, "a\r\nb\r\n", true, "3"},
        CompareCase{"EmptiedFile", kTwelve, "", true, "1"},
        CompareCase{"FilledEmptyFile", "", "DEVICE=HIMEM.SYS\r\n", true, "1"},
        CompareCase{"OnlyTheLastLineEndAdded", "a\r\nb", "a\r\nb\r\n", true, nullptr},
        CompareCase{"LineEndsChangedOnly", "a\r\nb\r\n", "a\nb\n", true, nullptr},
        CompareCase{"FirstLine", "DEVICE=HIMEM.SYS\r\nFILES=30\r\n",
                    "DEVICE=EMM386.EXE\r\nFILES=30\r\n", true, "1"},
        CompareCase{"TwelfthLine", kTwelve,
                    "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\nL\r\n", true, "12"},
        CompareCase{"CaseCounts", "files=30\r\n", "FILES=30\r\n", true, "1"},
        CompareCase{"TrailingBlankCounts", "a\r\nFILES=30\r\n", "a\r\nFILES=30 \r\n", true, "2"},
        CompareCase{"InsertedLine", "a\r\nb\r\nc\r\n", "a\r\nx\r\nb\r\nc\r\n", true, "2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemFilesTest, LongFileDifferenceBeyondSixteenBitCounter) {
    std::string copy, current;
    for (int i = 1; i <= 40000; ++i) {
        std::string line = "line " + std::to_string(i) + "\r\n";
        copy += line;
        current += i == 35000 ? "changed\r\n" : line;
    }
    Write("c/config.sys", copy);
    Tick(true, false, false, false);
    BackupSystemFiles(model.session, model.options, model.paths, services);
    Write("c/config.sys", current, kLaterTime);
    box.answers = {mb::kIdYes};
    model.paths.editorCommand = "edit /l#line";

    CheckSystemFiles(model.session, model.paths, services);

    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, ExpectedQuestion("C:\\config.sys", "35000"));
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].commandLine, "edit /l35000");
}

#if !defined(__SANITIZE_ADDRESS__)
// Runs `body` in a child process whose address space may grow by `headroom` bytes at most;
// the result is the body's exit code, or 128 + the signal that ended the child (an
// allocation that fails uncaught aborts it).
int InChildWithLittleMemory(std::size_t headroom, const std::function<int()>& body) {
    auto limited = [&] {
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        if (pages <= 0) return 99;
        rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
        rlimit limit{now + headroom, now + headroom};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return 98;
        return body();
    };
    return testing::InChild(limited, 60);
}
#endif

// Installers append to big files too. The comparison goes line by line and stops at the
// first difference, in memory bounded by one piece of a line: a gigabyte in one line (a
// sparse file, so the disk holds nothing), 64 MiB in one line read to its end, and sixty
// megabytes of short lines are compared with 16 MiB to spare.
TEST_F(SystemFilesTest, ComparisonNeedsLittleMemoryWhateverTheFileSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit allows";
#else
    struct Case {
        const char* what;
        std::function<void(const std::string& current, const std::string& copy)> make;
        std::string line;
    };
    // Sparse files of `size` bytes, the current one with `mark` at `at`.
    auto sparse = [](off_t size, off_t at) {
        return [=](const std::string& current, const std::string& copy) {
            ASSERT_EQ(::truncate(copy.c_str(), size), 0);
            ASSERT_EQ(::truncate(current.c_str(), size), 0);
            std::fstream out(current, std::ios::binary | std::ios::in | std::ios::out);
            out.seekp(at);
            out << 'x';
        };
    };
    const std::string row(58, 'r');
    const int rows = 60 * 1024 * 1024 / 60;
    const Case cases[] = {
        {"one line of a gigabyte, different from its first byte", sparse(1LL << 30, 0), "1"},
        {"one line of 64 MiB, different in its last byte", sparse(64LL << 20, (64LL << 20) - 1),
         "1"},
        {"sixty megabytes of lines with one appended",
         [&](const std::string& current, const std::string& copy) {
             std::ofstream out(copy, std::ios::binary);
             for (int i = 0; i < rows; ++i) out << row << "\r\n";
             out.close();
             std::filesystem::copy_file(copy, current,
                                        std::filesystem::copy_options::overwrite_existing);
             std::ofstream(current, std::ios::binary | std::ios::app) << "DEVICE=NEW.SYS\r\n";
         },
         std::to_string(rows + 1)},
    };
    for (const Case& c : cases) {
        const std::string current = Write("c/config.sys", "");
        const std::string copy = tmp.File("c/tolmi/config.BAK", "");
        c.make(current, copy);
        const SystemFileBackup record = model.paths.systemFiles[0];
        box.shown.clear();
        box.answers = {mb::kIdNo};

        int rc = InChildWithLittleMemory(16u << 20, [&] {
            CompareSystemFile(record, "an earlier stamp", model.paths.editorCommand, services);
            if (box.shown.size() != 1) return 1;
            return box.shown[0].text == ExpectedQuestion("C:\\config.sys", c.line) ? 0 : 2;
        });
        EXPECT_EQ(rc, 0) << c.what;
        std::filesystem::remove(current);
        std::filesystem::remove(copy);
    }
#endif
}

TEST_F(SystemFilesTest, YesStartsTheEditorAtTheLineWithTheHostFile) {
    // The disk holds CONFIG.SYS; the record names it in lower case.
    Write("c/CONFIG.SYS", "a\r\nb\r\n");
    Tick(true, false, false, false);
    BackupSystemFiles(model.session, model.options, model.paths, services);
    Write("c/CONFIG.SYS", "a\r\nB\r\n", kLaterTime);
    model.paths.editorCommand = "hidemaru.exe /j#line,1 #line";
    box.answers = {mb::kIdYes};

    CheckSystemFiles(model.session, model.paths, services);

    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].commandLine, "hidemaru.exe /j2,1 #line");
    EXPECT_EQ(launcher.launches[0].lastArgument, tmp / "c/CONFIG.SYS");
    EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(SystemFilesTest, NoStartsNothingAndTheNextFileIsAskedAtOnce) {
    Write("c/config.sys", "a\r\n");
    Write("c/windows/system.ini", "[boot]\r\n");
    Tick(true, false, false, true);
    BackupSystemFiles(model.session, model.options, model.paths, services);
    Write("c/config.sys", "b\r\n", kLaterTime);
    Write("c/windows/system.ini", "[Boot]\r\n", kLaterTime);
    box.answers = {mb::kIdNo, mb::kIdYes};

    CheckSystemFiles(model.session, model.paths, services);

    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[0].text, ExpectedQuestion("C:\\config.sys", "1"));
    EXPECT_EQ(box.shown[1].text, ExpectedQuestion("C:\\WINDOWS\\system.ini", "1"));
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].lastArgument, tmp / "c/windows/system.ini");
}

TEST_F(SystemFilesTest, EditorThatCannotStartIsNamedInAMessage) {
    Write("c/config.sys", "a\r\n");
    Tick(true, false, false, false);
    BackupSystemFiles(model.session, model.options, model.paths, services);
    Write("c/config.sys", "b\r\n", kLaterTime);
    model.paths.editorCommand = "noeditor /g#line";
    launcher.result = {false, "No such file or directory"};
    box.answers = {mb::kIdYes};

    CheckSystemFiles(model.session, model.paths, services);

    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[1].text, T().editorFailed + "\nnoeditor /g1\nNo such file or directory\n" +
                                     T().editorChooseHint);
    EXPECT_EQ(box.shown[1].style, 48);
}

TEST_F(SystemFilesTest, SystemFileGoneAtStopGivesNoMessage) {
    std::string host = Write("c/config.sys", "a\r\n");
    Tick(true, false, false, false);
    BackupSystemFiles(model.session, model.options, model.paths, services);
    std::filesystem::remove(host);

    CheckSystemFiles(model.session, model.paths, services);

    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(Exists("c/tolmi/config.BAK"));
}

TEST_F(SystemFilesTest, MissingCopyOfAChangedFileIsReported) {
    Write("c/config.sys", "a\r\n");
    Tick(true, false, false, false);
    BackupSystemFiles(model.session, model.options, model.paths, services);
    std::filesystem::remove(tmp / "c/tolmi/config.BAK");
    Write("c/config.sys", "b\r\n", kLaterTime);

    CheckSystemFiles(model.session, model.paths, services);

    ASSERT_EQ(box.shown.size(), 1u);
    const std::string named = "C:\\config.sys" + T().cannotCompare + "\nC:\\TOLMI\\config.BAK\n";
    EXPECT_EQ(box.shown[0].text.substr(0, named.size()), named);
    EXPECT_GT(box.shown[0].text.size(), named.size()) << "the reason is missing";
    EXPECT_EQ(box.shown[0].style, 48);
    EXPECT_TRUE(launcher.launches.empty());
}

// A real editor stand-in started through the host launcher: what it receives is exactly
// the split command and the file's host path as one argument, whatever the path holds.
TEST_F(SystemFilesTest, RealLaunchPassesTheHostPathAsOneArgument) {
    const std::string dir = "c/a b;$(touch pwned)&'q'|\"x\"";
    tmp.Dir(dir);
    std::string host = Write(dir + "/config.sys", "a\r\nb\r\n");
    model.paths.systemFiles[0].path = "C:\\a b;$(touch pwned)&'q'|\"x\"\\config.sys";
    Tick(true, false, false, false);
    BackupSystemFiles(model.session, model.options, model.paths, services);
    Write(dir + "/config.sys", "a\r\nchanged\r\n", kLaterTime);

    std::string record = tmp / "record.txt";
    ASSERT_EQ(::setenv("TOLMI_RECORD_FILE", record.c_str(), 1), 0);
    model.paths.editorCommand =
        std::string("\"") + TOLMI_TOOLS_DIR + "/record_args\" --line=#line \"two words\" ;|> #line";
    HostLauncher host_launcher(fs);
    Services real{fs, profile, box, clipboard, help, pointer, yield, host_launcher, clock};
    box.answers = {mb::kIdYes};

    CheckSystemFiles(model.session, model.paths, real);

    ASSERT_EQ(box.shown.size(), 1u) << (box.shown.size() > 1 ? box.shown[1].text : "");
    // The program runs detached; wait for its record.
    for (int i = 0; i < 500 && TempDir::Read(record).find(host) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::unsetenv("TOLMI_RECORD_FILE");
    EXPECT_EQ(TempDir::Read(record), "--line=2\ntwo words\n;|>\n#line\n" + host + "\n");
    EXPECT_FALSE(std::filesystem::exists(tmp / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(tmp / (dir + "/pwned")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
}

// What the report keeps of the start-up files: found by the same comparison as the question,
// without asking anything.
TEST_F(SystemFilesTest, TheReportNamesEachChangedFileWithItsFirstDifferingLine) {
    Write("c/config.sys", "FILES=30\r\nBUFFERS=20\r\n");
    Write("c/autoexec.bat", "PATH C:\\\r\n");
    Write("c/windows/win.ini", "[windows]\r\n");
    Write("c/windows/system.ini", "[boot]\r\n");
    Tick(true, true, true, true);
    BackupSystemFiles(model.session, model.options, model.paths, services);

    Write("c/config.sys", "FILES=30\r\nBUFFERS=40\r\n", kLaterTime);  // line 2
    Write("c/windows/win.ini", "[windows]\r\n", kLaterTime);             // time alone
    Write("c/windows/system.ini", "[boot]\r\nx\r\n", kLaterTime);
    std::filesystem::remove(tmp / "c/tolmi/system.BAK");                // cannot be compared

    const std::vector<StartupFileChange> changes =
        StartupFileChanges(model.session, model.paths, fs);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].file, "C:\\config.sys");
    EXPECT_EQ(changes[0].line, 2u);
    EXPECT_EQ(changes[0].problem, "");
    EXPECT_EQ(changes[1].file, "C:\\WINDOWS\\system.ini");
    EXPECT_EQ(changes[1].line, 0u);
    EXPECT_EQ(changes[1].problem.rfind("C:\\TOLMI\\system.BAK: ", 0), 0u) << changes[1].problem;
    EXPECT_TRUE(box.shown.empty());

    // A later copy of the program, which backs up nothing, has nothing to report.
    Session later;
    EXPECT_TRUE(StartupFileChanges(later, model.paths, fs).empty());
}

// An editor that Wine gives up on at once (here a stand-in wine that fails as the real one
// does on a file it cannot load) gets the same box as one the host cannot start, with the
// reason; a text file named as the editor never reaches Wine at all.
TEST_F(SystemFilesTest, AnEditorWineCannotStartGetsTheBox) {
    const std::string bin = tmp.Dir("wine-bin");
    const std::string ran = tmp / "ran";
    tmp.File("wine-bin/wine", "#!/bin/sh\necho ran >> '" + ran +
                                  "'\necho 'wine: failed to open' >&2\nexit 53\n");
    std::filesystem::permissions(bin + "/wine", std::filesystem::perms::owner_all);
    std::filesystem::create_symlink(std::string(TOLMI_TOOLS_DIR) + "/fake_winepath",
                                    bin + "/winepath");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ASSERT_EQ(::setenv("PATH", (bin + ":" + oldPath).c_str(), 1), 0);
    tmp.File("c/ed/ed.exe", "MZ");
    tmp.File("c/ed/readme.txt", "an editor's readme");
    HostLauncher hostLauncher(fs);
    Services real{fs, profile, box, clipboard, help, pointer, yield, hostLauncher, clock};

    struct Case {
        std::string command;
        std::string reason;  // UTF-8
    };
    const std::vector<Case> cases = {
        {"c:\\ed\\ed.exe /l#line", "c:\\ed\\ed.exe: Wine で起動しましたが、すぐに終了しました。終了コード: 53"},
        {"c:\\ed\\readme.txt /l#line", "c:\\ed\\readme.txt: 実行できるファイルではありません"},
        {"c:\\ed\\missing.exe /l#line", "c:\\ed\\missing.exe: プログラムが見つかりません"},
    };
    for (const auto& c : cases) {
        Write("c/config.sys", "a\r\n", kStartTime);
        Tick(true, false, false, false);
        BackupSystemFiles(model.session, model.options, model.paths, real);
        Write("c/config.sys", "b\r\n", kLaterTime);
        model.paths.editorCommand = c.command;
        box.shown.clear();
        box.answers = {mb::kIdYes};

        CheckSystemFiles(model.session, model.paths, real);

        ASSERT_EQ(box.shown.size(), 2u) << c.command;
        std::string command = c.command;
        command.replace(command.find("#line"), 5, "1");
        EXPECT_EQ(text::ToUtf8(box.shown[1].text),
                  text::ToUtf8(T().editorFailed + "\n" + command + "\n") + c.reason + "\n" +
                      text::ToUtf8(T().editorChooseHint))
            << c.command;
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(TempDir::Read(ran), "ran\n") << "only the Windows executable went to Wine";
}

}  // namespace
}  // namespace tolmi
