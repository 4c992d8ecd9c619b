#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ProgramFacts.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::TempDir;

TEST(ProgramFactsTest, WritableExecutableDirectoryIsTheProgramDirectory) {
    TempDir tmp;
    std::string exeDir = tmp.Dir("bin");
    EXPECT_EQ(ProgramFacts::HostProgramDirectory(exeDir), exeDir);
}

TEST(ProgramFactsTest, UnwritableExecutableDirectoryFallsBackToUserData) {
    TempDir tmp;
    // A directory below a regular file can be written by nobody, root included.
    tmp.File("file", "");
    const char* old = std::getenv("XDG_DATA_HOME");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_DATA_HOME", (tmp / "data").c_str(), 1);
    std::string dir = ProgramFacts::HostProgramDirectory(tmp / "file/bin");
    if (saved)
        setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(dir, tmp / "data/tolmi");
    EXPECT_TRUE(std::filesystem::is_directory(dir));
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

TEST(ProgramFactsTest, CommandLineTextJoinsArgumentsInCp932) {
    EXPECT_EQ(ProgramFacts::CommandLineText({}), "");
    EXPECT_EQ(ProgramFacts::CommandLineText({"/f", "c:\\temp\\*.txt"}), "/f c:\\temp\\*.txt");
    EXPECT_EQ(ProgramFacts::CommandLineText({"/fc:\\temp\\*.txt"}), "/fc:\\temp\\*.txt");
    EXPECT_EQ(ProgramFacts::CommandLineText({"/f", "c:\\\xE3\x82\xBD\\*.ini"}),
              "/f c:\\\x83\x5C\\*.ini");
}

}  // namespace
}  // namespace tolmi
