#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "tests/InChild.h"
#include "tests/TempDir.h"
#include "tests/platform/ChildProcess.h"

namespace tolmi {
namespace {

using namespace std::string_literals;
using testing::ChildProcess;
using testing::InChild;
using testing::TempDir;

class FileSystemSafetyTest : public ::testing::Test {
  protected:
    TempDir t;
    FileSystem fs{t.Drives()};
};

// A FIFO in a file's place (planted, or left by some tool) must not hang the program: it
// is no ordinary file, so reading, copying and appending refuse it at once.
TEST_F(FileSystemSafetyTest, FifoIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo((t / "c/config.sys").c_str(), 0600), 0);
    EXPECT_EQ(InChild([&] { return fs.OpenLines("c:\\config.sys") ? 1 : 0; }), 0);
    EXPECT_EQ(InChild([&] { return fs.CopyFile("c:\\config.sys", "c:\\config.bak") ? 1 : 0; }), 0);
    EXPECT_EQ(InChild([&] {
                  std::string error;
                  return fs.AppendLines("c:\\config.sys", {"x"}, &error) || error.empty();
              }),
              0);
    EXPECT_FALSE(std::filesystem::exists(t / "c/config.bak"));
}

TEST_F(FileSystemSafetyTest, LinesAreReadFromOrdinaryFilesOnly) {
    t.Dir("c/dir");
    std::string error;
    EXPECT_FALSE(fs.OpenLines("c:\\dir", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs.OpenLines("/dev/null"));
}

// A disk that fills up in the middle of an entry (a file size limit in a child process):
// the log keeps what it held before and reports the failure, with no half entry that the
// next run would append to.
TEST_F(FileSystemSafetyTest, FailedAppendLeavesNoHalfEntry) {
    const std::string old = "old entry\r\n";
    std::string log = t.File("c/tolmilog.txt", old);
    int rc = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{32, 32};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        bool ok = fs.AppendLines("c:\\tolmilog.txt", {std::string(100, 'x'), "end"}, &error);
        return ok ? 1 : error.empty() ? 2 : 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(TempDir::Read(log), old);
}

// The whole file at once: the log grows to megabytes, too much to read a character at a
// time under the sanitizers.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Whether a log holds whole entries of log_appender only, each "BEGIN n", 500 lines and
// "END n"; `entries` receives how many.
bool WholeEntriesOnly(std::string_view log, int& entries) {
    entries = 0;
    std::size_t at = 0;
    auto line = [&](std::string_view& out) {
        std::size_t end = log.find("\r\n", at);
        if (end == std::string_view::npos) return false;
        out = log.substr(at, end - at);
        at = end + 2;
        return true;
    };
    std::string_view text;
    while (at < log.size()) {
        if (!line(text) || text.substr(0, 6) != "BEGIN ") return false;
        const std::string n(text.substr(6));
        const std::string body(500, n.back());
        for (int i = 0; i < 500; ++i) {
            if (!line(text) || text != body) return false;
        }
        if (!line(text) || text != "END " + n) return false;
        ++entries;
    }
    return true;
}

// Writers of the log killed at many moments (SIGKILL, as a power loss would stop them):
// whatever the moment, once the next append or start has run the log holds whole entries
// only, and the entries appended after the kill follow them intact.
TEST_F(FileSystemSafetyTest, LogHoldsOnlyWholeEntriesAfterAKillAtAnyMoment) {
    const std::string log = t / "c/TOLMILOG.TXT";
    const std::string tool = std::string(TOLMI_TOOLS_DIR) + "/log_appender";
    int interrupted = 0;
    int entries = 0;
    for (int round = 0; round < 30; ++round) {
        {
            ChildProcess writer({tool, log, std::to_string(round * 1000)});
            ASSERT_TRUE(writer.Started());
            ASSERT_EQ(writer.ReadLine(), "r");
            // From the first moment of the first append to some appends later.
            std::this_thread::sleep_for(std::chrono::microseconds(700 * (round % 15)));
            writer.Kill();
            EXPECT_EQ(writer.Wait(), 128 + SIGKILL);
        }
        if (std::filesystem::exists(t / "c/.TOLMILOG.TXT.append")) ++interrupted;
        if (round % 3 != 2) {
            fs.FinishInterruptedAppend("c:\\tolmilog.txt");  // as the next start does
        } else {
            ChildProcess next({tool, log, std::to_string(round * 1000 + 999), "1"});
            EXPECT_EQ(next.Wait(), 0);
        }
        ASSERT_TRUE(WholeEntriesOnly(ReadWhole(log), entries)) << "after round " << round;
    }
    EXPECT_GT(interrupted, 0) << "no kill landed inside an append";
    EXPECT_GE(entries, 10);
    EXPECT_FALSE(std::filesystem::exists(t / "c/.TOLMILOG.TXT.append"));
}

// A path holding a NUL byte (from a damaged settings file, say) names no file: the host
// would stop reading it at the NUL and reach a different file.
TEST_F(FileSystemSafetyTest, PathWithNulNamesNoFile) {
    std::string a = t.File("c/a", "keep");
    t.File("c/dir/x.ini", "");
    EXPECT_EQ(fs.ResolveExisting("c:\\a\0b"s), std::nullopt);
    EXPECT_EQ(fs.ResolveForWrite("c:\\a\0b"s), std::nullopt);
    EXPECT_FALSE(fs.DeleteFile("c:\\a\0.txt"s));
    EXPECT_FALSE(fs.CopyFile("c:\\dir\\x.ini", "c:\\a\0.bak"s));
    EXPECT_FALSE(fs.FindFiles("c:\\dir\0\\*.ini"s).started);
    EXPECT_EQ(TempDir::Read(a), "keep");
}

}  // namespace
}  // namespace tolmi
