#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/HostLauncher.h"
#include "platform/Launcher.h"
#include "platform/Text.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::TempDir;
using Args = std::vector<std::string>;

const std::string kHyo = "\x95\x5C";  // 表: its trail byte is a backslash
const std::string kSo = "\x83\x5C";   // ソ: the same

TEST(SplitCommandLineTest, WindowsRules) {
    struct Case {
        std::string line;
        Args expected;
    };
    const std::vector<Case> cases = {
        {"notepad.exe", {"notepad.exe"}},
        {"", {}},
        {" \t ", {}},
        {"  a   b\t c  ", {"a", "b", "c"}},
        {"\"c:\\Program Files\\ed.exe\" -n#line", {"c:\\Program Files\\ed.exe", "-n#line"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"unterminated arg", {"unterminated arg"}},
        {"c:\\dir\\ c:\\a\\\\b", {"c:\\dir\\", "c:\\a\\\\b"}},
        {"a\\\"b", {"a\"b"}},           // 1 backslash and a quote: a literal quote
        {"a\\\\\"b c\"", {"a\\b c"}},   // 2 backslashes: one, and the quote groups
        {"a\\\\\\\"b", {"a\\\"b"}},     // 3: one backslash and a literal quote
        {"\"a\\\\\" b", {"a\\", "b"}},  // an escaped backslash before a closing quote
        {"\"c:\\" + kHyo + "\" x", {"c:\\" + kHyo, "x"}},  // the trail 0x5C escapes nothing
        {kSo + "\" y\"", {kSo + " y"}},
        {kHyo + "\\\"", {kHyo + "\""}},  // a real backslash after the character still counts
        {"\x81", {"\x81"}},              // a lead byte at the very end
        // A stray lead byte before a blank or a quote is a character of its own.
        {"ed\x81 -n#line", {"ed\x81", "-n#line"}},
        {"\"ed\x81\" file", {"ed\x81", "file"}},
        {"ed\x81\t\"a b\"", {"ed\x81", "a b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.line;
    }
}

// The started program runs detached, so its record is awaited rather than its end.
std::optional<std::string> WaitForLines(const std::string& file, std::size_t lines) {
    for (int i = 0; i < 3000; ++i) {
        std::string content = TempDir::Read(file);
        if (static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) >= lines) {
            return content;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

class HostLauncherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        record = dir / "record.txt";
        ::setenv("TOLMI_RECORD_FILE", record.c_str(), 1);
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(dir.Dir("cwd"));
    }
    void TearDown() override {
        std::filesystem::current_path(oldCwd);
        ::unsetenv("TOLMI_RECORD_FILE");
    }

    TempDir dir;
    FileSystem fs{dir.Drives()};
    HostLauncher launcher{fs};
    std::string record;
    std::filesystem::path oldCwd;
    const std::string tool = std::string(TOLMI_TOOLS_DIR) + "/record_args";
};

TEST_F(HostLauncherTest, ArgumentsArriveIntactAndNothingIsRun) {
    const std::string last = "a b;$(touch x)&|.txt";
    LaunchResult r = launcher.Launch("\"" + tool + "\" -n12 \"two words\" " + kHyo, last);
    ASSERT_TRUE(r.started) << r.error;
    std::optional<std::string> got = WaitForLines(record, 4);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, "-n12\ntwo words\n" + text::ToUtf8(kHyo) + "\n" + last + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "cwd")) << "a shell ran the argument";
}

TEST_F(HostLauncherTest, FindsProgramsByDosPathAndAlongPath) {
    dir.Dir("c/Tools");
    std::filesystem::copy_file(tool, dir / "c/Tools/Edit.exe");
    LaunchResult r = launcher.Launch("c:\\TOOLS\\edit.exe dos", "file");
    ASSERT_TRUE(r.started) << r.error;
    ASSERT_TRUE(WaitForLines(record, 2));

    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (std::string(TOLMI_TOOLS_DIR) + ":" + oldPath).c_str(), 1);
    r = launcher.Launch("record_args bare", "file");
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(r.started) << r.error;
    std::optional<std::string> got = WaitForLines(record, 4);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, "dos\nfile\nbare\nfile\n");
}

TEST_F(HostLauncherTest, ProgramsThatCannotStartAreNamed) {
    dir.File("c/notes.txt", "not a program");
    const std::vector<std::string> commands = {
        "no-such-program-zz arg",
        "c:\\nope\\ed.exe -n1",
        "/nonexistent/dir/ed",
        "c:\\notes.txt",
    };
    for (const auto& command : commands) {
        LaunchResult r = launcher.Launch(command, "file");
        EXPECT_FALSE(r.started) << command;
        std::string program = SplitCommandLine(command).front();
        EXPECT_NE(r.error.find(program), std::string::npos) << r.error;
    }
    LaunchResult r = launcher.Launch("   ", "file");
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.error.empty());
}

}  // namespace
}  // namespace tolmi
