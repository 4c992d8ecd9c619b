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

// The same verdict whether the machine has Wine or not: once with a stand-in wine that
// would start anything, once with no wine along $PATH at all. Neither is ever reached.
TEST_F(HostLauncherTest, ProgramsThatCannotStartAreNamed) {
    dir.File("c/notes.txt", "not a program");
    const std::string bin = dir.Dir("wine-bin");
    std::filesystem::create_symlink(tool, bin + "/wine");
    std::filesystem::create_symlink(std::string(TOLMI_TOOLS_DIR) + "/fake_winepath",
                                    bin + "/winepath");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::vector<std::string> paths = {bin + ":" + oldPath, dir.Dir("empty-bin")};
    const std::vector<std::string> commands = {
        "no-such-program-zz arg",
        "c:\\nope\\ed.exe -n1",
        "/nonexistent/dir/ed",
        "c:\\notes.txt",
    };
    for (const auto& path : paths) {
        ::setenv("PATH", path.c_str(), 1);
        for (const auto& command : commands) {
            LaunchResult r = launcher.Launch(command, "file");
            EXPECT_FALSE(r.started) << command << " with PATH=" << path;
            std::string program = SplitCommandLine(command).front();
            EXPECT_NE(r.error.find(program), std::string::npos) << text::ToUtf8(r.error);
        }
        LaunchResult r = launcher.Launch("   ", "file");
        EXPECT_FALSE(r.started);
        EXPECT_FALSE(r.error.empty());
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_FALSE(std::filesystem::exists(record)) << "Wine was handed " << TempDir::Read(record);
}

// Windows programs go through Wine. A directory first on $PATH holds the stand-ins: "wine"
// is the recording program, so the record is exactly the argument vector Wine would get,
// and "winepath" names a host file as Wine's default drive Z: does.
class WineLauncherTest : public HostLauncherTest {
  protected:
    void SetUp() override {
        HostLauncherTest::SetUp();
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        bin = dir.Dir("wine-bin");
        ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        HostLauncherTest::TearDown();
    }
    void InstallWine(const std::string& winepath = std::string(TOLMI_TOOLS_DIR) +
                                                   "/fake_winepath") {
        std::filesystem::create_symlink(tool, bin + "/wine");
        std::filesystem::create_symlink(winepath, bin + "/winepath");
    }
    // A stand-in wine written as a shell script, with a winepath that works.
    void InstallWineScript(const std::string& body) {
        const std::string wine = dir.File("wine-bin/wine", "#!/bin/sh\n" + body + "\n");
        std::filesystem::permissions(wine, std::filesystem::perms::owner_all);
        std::filesystem::create_symlink(std::string(TOLMI_TOOLS_DIR) + "/fake_winepath",
                                        bin + "/winepath");
    }
    std::string Windows(const std::string& host) const {
        std::string w = "Z:" + host;
        std::replace(w.begin(), w.end(), '/', '\\');
        return w;
    }

    std::string oldPath;
    std::string bin;
};

TEST_F(WineLauncherTest, WindowsProgramsTheHostCannotRunStartThroughWine) {
    InstallWine();
    const std::string file = dir.File("c/WINDOWS/WIN.INI", "[windows]\r\n");
    // A Windows executable inside the drive table, without the execute bit as Wine's own
    // files often are.
    const std::string hidemaru = dir.File("c/HIDEMARU/Hidemaru.exe", "MZ\x90");
    const std::string ed = dir.File("c/Program Files/Ed/ED.COM", "MZ");
    dir.File("c/SETUP.BAT", "@echo off\r\n");  // a bare name is Wine's to find, never the drive's

    struct Case {
        std::string command;
        std::string wineGets;  // before the file's Windows path
    };
    const std::vector<Case> cases = {
        {"notepad.exe", "notepad.exe\n"},                                   // not on the host
        {"c:\\hidemaru\\hidemaru.exe /b /j12", hidemaru + "\n/b\n/j12\n"},  // through the table
        {"\"c:\\Program Files\\Ed\\ED.COM\" \"two words\"", ed + "\ntwo words\n"},
        {"SETUP.BAT \"$(touch x)\"", "SETUP.BAT\n$(touch x)\n"},
    };
    std::string expected;
    for (const auto& c : cases) {
        LaunchResult r = launcher.Launch(c.command, file);
        ASSERT_TRUE(r.started) << c.command << ": " << text::ToUtf8(r.error);
        expected += c.wineGets + Windows(file) + "\n";
        ASSERT_TRUE(WaitForLines(record, std::count(expected.begin(), expected.end(), '\n')))
            << c.command;
    }
    EXPECT_EQ(TempDir::Read(record), expected);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "cwd")) << "a shell ran the argument";
}

TEST_F(WineLauncherTest, HostProgramsStayOffWine) {
    InstallWine();
    // A native program may carry a Windows name; the host runs it itself.
    dir.Dir("c/Tools");
    std::filesystem::copy_file(tool, dir / "c/Tools/Edit.exe");
    LaunchResult r = launcher.Launch("c:\\tools\\edit.exe -n1", "/x/file");
    ASSERT_TRUE(r.started) << text::ToUtf8(r.error);
    std::optional<std::string> got = WaitForLines(record, 2);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, "-n1\n/x/file\n");
    // A missing program that is no Windows program is not handed to Wine.
    r = launcher.Launch("no-such-editor-zz", "/x/file");
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.error, "no-such-editor-zz" + text::FromUtf8(": プログラムが見つかりません"));
}

// A file that is not a Windows executable, or no file at all, never reaches Wine, which
// would start detached and only complain on its standard error.
TEST_F(WineLauncherTest, OnlyWindowsExecutablesGoToWine) {
    InstallWine();
    dir.File("c/notes.txt", "not a program");
    dir.File("c/fake.exe", "ZM is not MZ");
    dir.File("c/empty.exe", "");
    dir.Dir("c/folder.exe");
    const std::string host = dir.File("host/ed.exe", "#! not quite\n");
    const std::string notFound = text::FromUtf8(": プログラムが見つかりません");
    const std::string notExecutable = text::FromUtf8(": 実行できるファイルではありません");
    struct Case {
        std::string command;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"c:\\nope\\ed.exe -n1", "c:\\nope\\ed.exe" + notFound},
        {"d:\\ed\\ed.exe", "d:\\ed\\ed.exe" + notFound},  // a drive the table lacks
        {dir / "host/missing.exe", (dir / "host/missing.exe") + notFound},
        {"c:\\notes.txt", "c:\\notes.txt" + notExecutable},
        {"c:\\fake.exe", "c:\\fake.exe" + notExecutable},
        {"c:\\empty.exe", "c:\\empty.exe" + notExecutable},
        {"c:\\folder.exe", "c:\\folder.exe" + notExecutable},
        {host, host + notExecutable},
    };
    for (const auto& c : cases) {
        LaunchResult r = launcher.Launch(c.command, "/x/file");
        EXPECT_FALSE(r.started) << c.command;
        EXPECT_EQ(text::ToUtf8(r.error), text::ToUtf8(c.error)) << c.command;
    }
    EXPECT_FALSE(std::filesystem::exists(record)) << "Wine was handed " << TempDir::Read(record);
}

// Wine is watched as it starts: an exit with a failure, or a kill, in its first moments is
// the launch's failure, with the status; one that runs on, or ends well, is a start.
TEST_F(WineLauncherTest, WineThatGivesUpAtOnceIsReported) {
    dir.File("c/ED/ED.EXE", "MZ");
    const std::string ran = dir / "ran";
    struct Case {
        std::string script;
        bool started;
        std::string error;  // UTF-8, after the program's name
    };
    const std::vector<Case> cases = {
        {"echo \"wine: could not load\" >&2; exit 53", false,
         ": Wine で起動しましたが、すぐに終了しました。終了コード: 53"},
        {"kill -9 $$", false, ": Wine で起動しましたが、すぐに強制終了されました。シグナル: 9"},
        {"exit 0", true, ""},
        {"sleep 1", true, ""},  // still running when the watch ends
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(bin);
        dir.Dir("wine-bin");
        InstallWineScript("echo started >> '" + ran + "'\n" + c.script);
        HostLauncher watching{fs, std::chrono::milliseconds(300)};
        LaunchResult r = watching.Launch("c:\\ed\\ed.exe", "/x/file");
        EXPECT_EQ(r.started, c.started) << c.script << ": " << text::ToUtf8(r.error);
        EXPECT_EQ(text::ToUtf8(r.error), c.error.empty() ? "" : "c:\\ed\\ed.exe" + c.error)
            << c.script;
    }
    // Each case really ran its stand-in, once.
    EXPECT_EQ(TempDir::Read(ran), "started\nstarted\nstarted\nstarted\n");
}

TEST_F(WineLauncherTest, WithoutWineTheBoxSaysWhy) {
    // Nothing on $PATH at all: no wine, whatever the machine has.
    ::setenv("PATH", bin.c_str(), 1);
    LaunchResult r = launcher.Launch("notepad.exe", "/x/file");
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.error, "notepad.exe" + text::FromUtf8(": プログラムが見つかりません\n") +
                           text::FromUtf8("Windows のプログラムは Wine で起動しますが、"
                                          "Wine がインストールされていません。"));

    // Wine without a usable winepath: the file could not be named for it.
    InstallWine("/bin/false");
    r = launcher.Launch("notepad.exe", "/x/file");
    EXPECT_FALSE(r.started);
    EXPECT_NE(r.error.find(text::FromUtf8("Windows のパスにできません")), std::string::npos)
        << text::ToUtf8(r.error);
    EXPECT_FALSE(std::filesystem::exists(record));
}

}  // namespace
}  // namespace tolmi
