#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ErrorText.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tests/Japanese.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::TempDir;

using testing::J;

TEST(ErrorTextTest, CommonCausesReadInJapanese) {
    const struct {
        int err;
        const char* reason;
    } cases[] = {
        {ENOENT, "ファイルまたはディレクトリが見つかりません"},
        {ENOTDIR, "パスが見つかりません"},
        {EACCES, "アクセスが拒否されました"},
        {EPERM, "アクセスが拒否されました"},
        {EBUSY, "ほかのプログラムが使用中です"},
        {ETXTBSY, "ほかのプログラムが使用中です"},
        {EROFS, "書き込み禁止のディスクです"},
        {ENOSPC, "ディスクの空き容量が足りません"},
        {EDQUOT, "ディスクの空き容量が足りません"},
        {EISDIR, "通常のファイルではありません"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorText(c.err), J(c.reason)) << c.err;
    EXPECT_EQ(NotOrdinaryFileText(), J("通常のファイルではありません"));
    // The rare rest in the system's own words.
    EXPECT_EQ(ErrorText(EIO), text::FromUtf8(std::strerror(EIO)));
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
