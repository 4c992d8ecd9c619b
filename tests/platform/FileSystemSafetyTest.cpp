#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/FileSystem.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using namespace std::string_literals;
using testing::TempDir;

class FileSystemSafetyTest : public ::testing::Test {
  protected:
    TempDir t;
    FileSystem fs{t.Drives()};
};

// Runs `body` in a child process so that a call that would block for ever ends the child
// (by its alarm) instead of the whole test program. The exit code is the body's result.
int InChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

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
