#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/HostHandles.h"
#include "platform/ReplaceFile.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::TempDir;

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Put(ReplaceFile& file, const std::string& bytes) {
    return WriteAll(file.fd(), bytes.data(), bytes.size());
}

// Every way a replacement can end leaves the old file or the new one whole, and never a
// temporary beside it.
TEST(ReplaceFileTest, TheTargetIsOldOrNewAndNothingIsLeftBeside) {
    struct Case {
        const char* what;
        bool existed;
        bool commit;
        bool unlessPresent;
        std::string after;  // the target's content, "-" for none
    } cases[] = {
        {"a new file", false, true, false, "new"},
        {"a file replaced", true, true, false, "new"},
        {"given up before its commit", true, false, false, "old"},
        {"given up with no file there", false, false, false, "-"},
        {"a seed where none stands", false, true, true, "new"},
        {"a seed where a file stands", true, true, true, "old"},
    };
    for (const Case& c : cases) {
        TempDir tmp;
        const std::string dir = tmp.Dir("d");
        const std::string target = dir + "/tolmi.ini";
        if (c.existed) TempDir::Write(target, "old");
        {
            ReplaceFile file(target);
            ASSERT_TRUE(file.opened()) << c.what;
            ASSERT_TRUE(Put(file, "new")) << c.what;
            EXPECT_EQ(Names(dir).size(), c.existed ? 2u : 1u) << c.what << ": the temporary";
            if (c.commit) {
                EXPECT_TRUE(c.unlessPresent ? file.CommitUnlessPresent() : file.Commit());
            }
        }
        if (c.after == "-") {
            EXPECT_TRUE(Names(dir).empty()) << c.what;
        } else {
            EXPECT_EQ(Names(dir), std::vector<std::string>{"tolmi.ini"}) << c.what;
            EXPECT_EQ(TempDir::Read(target), c.after) << c.what;
        }
    }
}

// The temporary is hidden beside its target, where a directory search never lists it.
TEST(ReplaceFileTest, TheTemporaryIsHiddenBesideTheTarget) {
    TempDir tmp;
    const std::string dir = tmp.Dir("d");
    ReplaceFile file(dir + "/win.BAK");
    ASSERT_TRUE(file.opened());
    const std::vector<std::string> names = Names(dir);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind(".win.BAK.", 0), 0u) << names[0];
    EXPECT_EQ(names[0].size(), std::string(".win.BAK.XXXXXX").size());
}

// Inside an open directory, under a temporary name the caller chose: a name already taken
// is never written nor removed, and a link at the target is replaced, never written through.
TEST(ReplaceFileTest, InsideADirectoryTheNamesAreNeverFollowed) {
    TempDir tmp;
    const std::string dir = tmp.Dir("d");
    const std::string outside = tmp.File("outside.ini", "private");
    std::filesystem::create_symlink(outside, dir + "/win.ini");
    Fd handle(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_GE(handle.get(), 0);

    TempDir::Write(dir + "/.win.ini.taken1", "someone's");
    {
        ReplaceFile taken(handle.get(), "win.ini", ".win.ini.taken1");
        EXPECT_FALSE(taken.opened());
        EXPECT_EQ(taken.error(), EEXIST);
    }
    EXPECT_EQ(TempDir::Read(dir + "/.win.ini.taken1"), "someone's");

    {
        ReplaceFile file(handle.get(), "win.ini", ".win.ini.abc123");
        ASSERT_TRUE(file.opened());
        ASSERT_TRUE(Put(file, "new"));
        EXPECT_TRUE(file.Commit());
    }
    EXPECT_FALSE(std::filesystem::is_symlink(dir + "/win.ini"));
    EXPECT_EQ(TempDir::Read(dir + "/win.ini"), "new");
    EXPECT_EQ(TempDir::Read(outside), "private");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{".win.ini.taken1", "win.ini"}));
}

// A directory that is not there gives the reason, and nothing is written anywhere.
TEST(ReplaceFileTest, NoDirectoryIsTold) {
    TempDir tmp;
    ReplaceFile file(tmp.Dir("d") + "/missing/tolmi.ini");
    EXPECT_FALSE(file.opened());
    EXPECT_EQ(file.error(), ENOENT);
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(Names(tmp.Dir("d")).empty());
}

}  // namespace
}  // namespace tolmi
