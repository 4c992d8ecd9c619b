#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tests/InChild.h"
#include "tests/Japanese.h"
#include "tests/PermissionsEnforced.h"
#include "tests/TempDir.h"
#include "tests/platform/ChildProcess.h"

namespace tolmi {
namespace {

using testing::J;
using testing::PermissionsEnforced;
using testing::TempDir;

// The errno of a call that had to fail, 0 when it did not.
int ErrnoOf(bool failed) {
    return failed ? errno : 0;
}

// The errno of opening `path` so, 0 when it opened.
int OpenErrno(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

// Each common cause as real calls on this host fail with it, in Japanese; the rare rest in
// the system's own words.
TEST(ErrorTextTest, CommonCausesReadInJapanese) {
    TempDir t;
    const std::string file = t.File("file.txt", "x");
    const std::string dir = t.Dir("dir");
    const std::string secret = t.File("secret.txt", "x");
    ASSERT_EQ(::chmod(secret.c_str(), 0), 0);
    const struct {
        const char* what;
        std::function<int()> call;
        const char* reason;  // empty: the system's own words
    } cases[] = {
        {"a missing file", [&] { return OpenErrno(t / "gone.txt", O_RDONLY); },
         "ファイルまたはディレクトリが見つかりません"},
        {"a file as a directory", [&] { return OpenErrno(file + "/x.txt", O_RDONLY); },
         "パスが見つかりません"},
        {"a file without permission",
         [&] {
             PermissionsEnforced enforced;
             return OpenErrno(secret, O_RDONLY);
         },
         "アクセスが拒否されました"},
        // No one may link a directory, root neither.
        {"a link to a directory",
         [&] { return ErrnoOf(::link(dir.c_str(), (t / "link").c_str()) != 0); },
         "アクセスが拒否されました"},
        // The root directory is in use by every process.
        {"the root directory removed", [] { return ErrnoOf(::rmdir("/") != 0); },
         "ほかのプログラムが使用中です"},
        {"a running program written",
         [&] {
             // A program of our own, so that it could be written were it not running.
             const std::string program = t / "waiting";
             std::filesystem::copy_file(std::string(TOLMI_TOOLS_DIR) + "/profile_writer", program);
             testing::ChildProcess running({program, "--wait-stdin"});
             if (!running.Started()) return -1;
             return OpenErrno(program, O_WRONLY);
         },
         "ほかのプログラムが使用中です"},
        {"a full disk",
         [] {
             const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
             if (fd < 0) return -1;
             const int err = ErrnoOf(::write(fd, "x", 1) != 1);
             ::close(fd);
             return err;
         },
         "ディスクの空き容量が足りません"},
        {"a directory written as a file", [&] { return OpenErrno(dir, O_WRONLY); },
         "通常のファイルではありません"},
        {"a name too long", [&] { return OpenErrno(t / std::string(300, 'n'), O_RDONLY); }, ""},
    };
    for (const auto& c : cases) {
        const int err = c.call();
        SCOPED_TRACE(std::string(c.what) + ", errno " + std::to_string(err));
        ASSERT_GT(err, 0) << "the call did not fail";
        const std::string expected = *c.reason ? J(c.reason) : text::FromUtf8(std::strerror(err));
        EXPECT_EQ(ErrorText(err), expected);
    }
    EXPECT_EQ(NotOrdinaryFileText(), J("通常のファイルではありません"));
    // A quota is a full disk for its user; no call fails with it where none is set up.
    EXPECT_EQ(ErrorText(EDQUOT), ErrorText(ENOSPC));
}

// A write to a read-only file system: one mounted for the test in a mount namespace of its
// own, in a child process, so nothing of it is seen outside.
TEST(ErrorTextTest, AReadOnlyDiskReadsInJapanese) {
    TempDir t;
    const std::string mountPoint = t.Dir("ro");
    constexpr int kNoNamespace = 200;
    const int err = testing::InChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return kNoNamespace;
        // Mounts made from here on stay in this namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tolmi-test", mountPoint.c_str(), "tmpfs", MS_RDONLY, "size=16k") != 0) {
            return kNoNamespace;
        }
        return OpenErrno(mountPoint + "/x.txt", O_WRONLY | O_CREAT);
    });
    if (err == kNoNamespace) GTEST_SKIP() << "this host gives a test no mount namespace";
    ASSERT_EQ(err, EROFS);
    EXPECT_EQ(ErrorText(err), J("書き込み禁止のディスクです"));
}

// What a failed deletion or log append tells the user, on real files.
TEST(ErrorTextTest, FileFailuresGiveTheirReason) {
    TempDir t;
    FileSystem fs(t.Drives());
    std::string error;
    EXPECT_FALSE(fs.DeleteFile("c:\\gone.txt", &error));
    EXPECT_EQ(error, J("ファイルまたはディレクトリが見つかりません"));
    EXPECT_FALSE(FileSystem::DeleteHostFile(t / "c/gone.txt", &error));
    EXPECT_EQ(error, J("ファイルまたはディレクトリが見つかりません"));
    t.Dir("c/dir");
    EXPECT_FALSE(fs.DeleteFile("c:\\dir", &error));
    EXPECT_EQ(error, J("通常のファイルではありません"));
    EXPECT_FALSE(fs.AppendLines("c:\\dir", {"x"}, &error));
    EXPECT_EQ(error, J("通常のファイルではありません"));
    t.File("c/plain", "");
    EXPECT_FALSE(FileSystem::DeleteHostFile(t / "c/plain/x.txt", &error));
    EXPECT_EQ(error, J("パスが見つかりません"));

    const std::string locked = t.File("c/locked/x.txt", "x");
    if (!t.MakeUnwritable(t / "c/locked")) GTEST_SKIP() << "no directory that cannot be written";
    EXPECT_FALSE(fs.DeleteFile("c:\\locked\\x.txt", &error));
    EXPECT_EQ(error, J("アクセスが拒否されました"));
    EXPECT_TRUE(std::filesystem::exists(locked));
}

}  // namespace
}  // namespace tolmi
