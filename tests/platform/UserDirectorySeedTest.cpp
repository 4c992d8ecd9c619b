#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ProgramFacts.h"
#include "tests/FileSizeLimit.h"
#include "tests/InChild.h"
#include "tests/PermissionsEnforced.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A portable copy in <tmp>/bin that cannot be written, so its settings seed the per-user
// directory <tmp>/data/tolmi.
struct ReadOnlyPortableCopy {
    TempDir t;
    std::string settings;
    bool made = false;
    explicit ReadOnlyPortableCopy(std::size_t size = 100, bool readable = true) {
        settings = "[Tolmi]\r\nSaveLog=1\r\n";
        for (int i = 0; settings.size() < size; ++i)
            settings += "SearchDir" + std::to_string(i) + "=c:\\a\\*.txt\r\n";
        const std::string file = t.File("bin/tolmi.ini", settings);
        if (!readable) fs::permissions(file, fs::perms::none);
        made = t.MakeUnwritable(t / "bin");
    }
    std::string Seed() const { return t / "data/tolmi/tolmi.ini"; }
    std::string Start() const { return ProgramFacts::HostProgramDirectory(t / "bin"); }
};

// A disk that fills up while the seed is written: no half seed is left, which would be
// taken for the user's settings and never seeded again; a later start with room seeds it
// whole.
TEST(UserDirectorySeedTest, AFullDiskLeavesNoHalfSeed) {
    ReadOnlyPortableCopy copy(20'000);
    if (!copy.made) GTEST_SKIP() << "this host cannot make a directory that cannot be written";
    testing::ScopedEnv xdg("XDG_DATA_HOME", copy.t / "data");
    EXPECT_EQ(testing::InChild([&] {
                  testing::FileSizeLimit full(4096);
                  return copy.Start() == copy.t / "data/tolmi" ? 0 : 1;
              }),
              0);
    EXPECT_TRUE(Names(copy.t / "data/tolmi").empty()) << "neither a half seed nor its temporary";
    copy.Start();
    EXPECT_EQ(TempDir::Read(copy.Seed()), copy.settings);
    EXPECT_EQ(TempDir::Read(copy.t / "bin/tolmi.ini"), copy.settings);
}

// A portable settings file that cannot be read, or read to its end, seeds nothing rather
// than an empty or partial copy that would stand for the user's settings for ever; once it
// can be read, the next start seeds it whole.
TEST(UserDirectorySeedTest, SettingsThatCannotBeReadSeedNothing) {
    ReadOnlyPortableCopy copy(100, false);
    if (!copy.made) GTEST_SKIP() << "this host cannot make a directory that cannot be written";
    testing::ScopedEnv xdg("XDG_DATA_HOME", copy.t / "data");
    {
        testing::PermissionsEnforced enforced;
        EXPECT_EQ(copy.Start(), copy.t / "data/tolmi");
    }
    EXPECT_TRUE(Names(copy.t / "data/tolmi").empty());
    fs::permissions(copy.t / "bin/tolmi.ini", fs::perms::owner_read);
    copy.Start();
    EXPECT_EQ(TempDir::Read(copy.Seed()), copy.settings);
}

// Whatever already has the seed's name in the per-user directory is the user's: the same
// name in other letter case, a link (to a file or to nothing) or a directory is never
// replaced, followed or written through.
TEST(UserDirectorySeedTest, WhatHoldsTheNameAlreadyIsNeverReplaced) {
    struct Case {
        const char* what;
        std::function<void(TempDir&)> lay;
        std::vector<std::string> names;  // what the per-user directory then holds
    } cases[] = {
        {"the user's settings in capitals",
         [](TempDir& t) { t.File("data/tolmi/TOLMI.INI", "mine"); },
         {"TOLMI.INI"}},
        {"a link to a file of the user's",
         [](TempDir& t) {
             t.Dir("data/tolmi");
             fs::create_symlink(t.File("elsewhere/mine.ini", "mine"), t / "data/tolmi/tolmi.ini");
         },
         {"tolmi.ini"}},
        {"a link to nothing",
         [](TempDir& t) {
             t.Dir("data/tolmi");
             fs::create_symlink(t / "elsewhere/nothing.ini", t / "data/tolmi/tolmi.ini");
         },
         {"tolmi.ini"}},
        {"a directory",
         [](TempDir& t) { t.File("data/tolmi/tolmi.ini/inside", "mine"); },
         {"tolmi.ini"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadOnlyPortableCopy copy;
        if (!copy.made) GTEST_SKIP() << "this host cannot make a directory that cannot be written";
        testing::ScopedEnv xdg("XDG_DATA_HOME", copy.t / "data");
        c.lay(copy.t);
        copy.t.Dir("elsewhere");
        const std::vector<std::string> elsewhere = Names(copy.t / "elsewhere");

        EXPECT_EQ(copy.Start(), copy.t / "data/tolmi");

        EXPECT_EQ(Names(copy.t / "data/tolmi"), c.names);
        EXPECT_EQ(Names(copy.t / "elsewhere"), elsewhere);
        for (const std::string& name : elsewhere)
            EXPECT_EQ(TempDir::Read(copy.t / ("elsewhere/" + name)), "mine");
        if (fs::is_directory(copy.Seed()) && !fs::is_symlink(copy.Seed())) {
            EXPECT_EQ(TempDir::Read(copy.Seed() + "/inside"), "mine");
        }
        if (fs::exists(copy.t / "data/tolmi/TOLMI.INI")) {
            EXPECT_EQ(TempDir::Read(copy.t / "data/tolmi/TOLMI.INI"), "mine");
        }
    }
}

}  // namespace
}  // namespace tolmi
