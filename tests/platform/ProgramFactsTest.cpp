#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/ProgramFacts.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Where the settings, the log and the backups go, for each kind of executable directory:
// a portable copy (with its tolmi.ini) that can be written keeps them beside itself, any
// other place sends them to the user's own directory, seeded from a read-only portable copy.
TEST(ProgramFactsTest, ProgramDirectoryRule) {
    struct Case {
        const char* name;
        // Lays out <tmp>/bin; false when the host cannot make what the case needs.
        std::function<bool(TempDir&)> setUp;
        bool portable;                      // bin is the program directory
        std::optional<std::string> seeded;  // what data/tolmi/tolmi.ini then holds
    };
    const std::string ini = "[Tolmi]\r\nSaveLog=1\r\n";
    const Case cases[] = {
        {"a build tree or an installed program without settings",
         [](TempDir& t) { return !t.Dir("bin").empty(); }, false, std::nullopt},
        {"a portable copy", [&](TempDir& t) { return !t.File("bin/tolmi.ini", ini).empty(); }, true,
         std::nullopt},
        {"a portable copy whose settings file is spelt in capitals",
         [&](TempDir& t) { return !t.File("bin/TOLMI.INI", ini).empty(); }, true, std::nullopt},
        {"a portable copy in a directory that cannot be written",
         [&](TempDir& t) {
             t.File("bin/tolmi.ini", ini);
             return t.MakeUnwritable(t / "bin");
         },
         false, ini},
        {"a portable copy whose settings file cannot be written",
         [&](TempDir& t) { return t.MakeUnwritable(t.File("bin/tolmi.ini", ini)); }, false, ini},
        {"a directory in the settings file's place",
         [](TempDir& t) { return !t.Dir("bin/tolmi.ini").empty(); }, false, std::nullopt},
        {"the user's own settings are never replaced by the seed",
         [&](TempDir& t) {
             t.File("data/tolmi/tolmi.ini", "mine");
             t.File("bin/tolmi.ini", ini);
             return t.MakeUnwritable(t / "bin");
         },
         false, "mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        if (!c.setUp(tmp)) {
            ADD_FAILURE() << "this host cannot make a file that cannot be written";
            continue;
        }
        ScopedEnv xdg("XDG_DATA_HOME", tmp / "data");
        const std::string dir = ProgramFacts::HostProgramDirectory(tmp / "bin");
        if (c.portable) {
            EXPECT_EQ(dir, tmp / "bin");
            EXPECT_FALSE(std::filesystem::exists(tmp / "data"));
            continue;
        }
        EXPECT_EQ(dir, tmp / "data/tolmi");
        EXPECT_TRUE(std::filesystem::is_directory(dir));
        if (c.seeded) {
            EXPECT_EQ(TempDir::Read(dir + "/tolmi.ini"), *c.seeded);
            EXPECT_EQ(::access((dir + "/tolmi.ini").c_str(), W_OK), 0);
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir + "/tolmi.ini"));
        }
        // The seed is written whole under its own name: no temporary file stays.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                                std::filesystem::directory_iterator()),
                  c.seeded ? 1 : 0);
    }
}

TEST(ProgramFactsTest, UserDataDirectoryFollowsTheBaseDirectoryRules) {
    TempDir tmp;
    ScopedEnv home("HOME", tmp / "home");
    {
        ScopedEnv xdg("XDG_DATA_HOME", tmp / "data/");
        EXPECT_EQ(ProgramFacts::UserDataDirectory(), tmp / "data/tolmi");
    }
    {
        // A relative base counts as unset.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(ProgramFacts::UserDataDirectory(), tmp / "home/.local/share/tolmi");
    }
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(ProgramFacts::UserDataDirectory(), tmp / "home/.local/share/tolmi");

    // Created on demand, private to the user.
    std::string dir = ProgramFacts::HostProgramDirectory(tmp.Dir("bin"));
    EXPECT_EQ(dir, tmp / "home/.local/share/tolmi");
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(ProgramFactsTest, NoWritableDirectoryAtAll) {
    TempDir tmp;
    // A directory below a regular file can be made by nobody, root included.
    tmp.File("file", "");
    ScopedEnv xdg("XDG_DATA_HOME", tmp / "file/data");
    EXPECT_EQ(ProgramFacts::HostProgramDirectory(tmp / "file/bin"), tmp / "file/data/tolmi");
}

TEST(ProgramFactsTest, ExecutableDirectoryIsThisProgramsDirectory) {
    std::string dir = ProgramFacts::ExecutableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(std::filesystem::equivalent(dir, TOLMI_TOOLS_DIR))
        << dir << " holds the test programs";
}

TEST(ProgramFactsTest, ProgramDirectoryEndsInOneBackslash) {
    DriveTable t;
    t.Set('C', DriveType::Fixed, "/dos/c");
    EXPECT_EQ(ProgramFacts::ProgramDirectory(t, "/dos/c/tolmi"), "C:\\tolmi\\");
    EXPECT_EQ(ProgramFacts::ProgramDirectory(t, "/dos/c"), "C:\\");
    // A directory whose last character ends in the byte 0x5C ("ソ") still gets its backslash.
    EXPECT_EQ(ProgramFacts::ProgramDirectory(t, "/dos/c/\xE3\x82\xBD"), "C:\\\x83\x5C\\");
    EXPECT_EQ(ProgramFacts::ProgramDirectory(t, "/opt/tolmi"), "/opt/tolmi\\");
}

// A host name with no CP932 form shows with a substitute; the files in that directory are
// still reached exactly there, never in a directory whose name holds the substitute itself.
TEST(ProgramFactsTest, ProgramFilesLieInTheExactHostDirectory) {
    for (const char* name : {"andr\xC3\xA9", "\xED\x95\x9C\xEA\xB8\x80"}) {  // andré, 한글
        SCOPED_TRACE(name);
        TempDir tmp;
        const std::string host = tmp.Dir(std::string("c/") + name + "/prog");
        tmp.Dir("c/andr?/prog");
        tmp.Dir(
            "c/?"
            "?/prog");
        FileSystem fs(tmp.Drives());
        const std::string dos = ProgramFacts::ProgramDirectory(fs.Drives(), host);
        EXPECT_NE(dos.find('?'), std::string::npos) << "shown with a substitute";
        fs.SetProgramDirectory(dos, host);
        EXPECT_EQ(fs.ResolveForWrite(dos + "tolmi.ini"), host + "/tolmi.ini");
        EXPECT_TRUE(fs.AppendLines(dos + "TOLMILOG.TXT", {"x"}));
        EXPECT_EQ(TempDir::Read(host + "/TOLMILOG.TXT"), "x\r\n");
        EXPECT_EQ(fs.ResolveExisting(dos + "tolmilog.txt"), host + "/TOLMILOG.TXT");
        EXPECT_EQ(fs.ResolveExisting(dos.substr(0, dos.size() - 1)), host);
    }
}

TEST(ProgramFactsTest, CommandLineTextJoinsArgumentsInCp932) {
    EXPECT_EQ(ProgramFacts::CommandLineText({}), "");
    EXPECT_EQ(ProgramFacts::CommandLineText({"/f", "c:\\temp\\*.txt"}), "/f c:\\temp\\*.txt");
    EXPECT_EQ(ProgramFacts::CommandLineText({"/fc:\\temp\\*.txt"}), "/fc:\\temp\\*.txt");
    EXPECT_EQ(ProgramFacts::CommandLineText({"/f", "c:\\\xE3\x82\xBD\\*.ini"}),
              "/f c:\\\x83\x5C\\*.ini");
}

}  // namespace
}  // namespace tolmi
