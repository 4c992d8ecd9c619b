// Real installers run under the real Wine on a fresh prefix made in the test's temp
// directory: skipped where Wine or the tools that build the installers are not installed.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/ChosenProgramCommand.h"
#include "platform/HostProgramRunner.h"
#include "platform/HostWineServer.h"
#include "platform/Text.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"
#include "tests/TestInstallers.h"

namespace tolmi {
namespace {

using namespace std::chrono_literals;
using testing::ScopedEnv;
using testing::TempDir;
using testing::TestInstaller;

// A fresh prefix and the first run of an installer take a while; only a fault reaches these.
constexpr std::chrono::milliseconds kBootLimit = 180s;
constexpr std::chrono::milliseconds kInstallLimit = 120s;
constexpr std::chrono::milliseconds kSettleLimit = 60s;

// The lines of a registry file's key whose path ends in `keyTail`, up to the blank line.
std::string KeyBlock(const std::string& reg, const std::string& keyTail) {
    const std::size_t head = reg.find("\\\\" + keyTail + "]");
    if (head == std::string::npos) return {};
    const std::size_t end = reg.find("\n\n", head);
    return reg.substr(head, end == std::string::npos ? std::string::npos : end - head);
}

std::string Which(const char* program) {
    return QStandardPaths::findExecutable(QString::fromUtf8(program)).toStdString();
}

// A Wine program of a prefix that has settled starts its server anew, which takes a while.
bool Eventually(const std::function<bool()>& what) {
    for (int i = 0; i < 6000; ++i) {
        if (what()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

class WineInstallerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"wine", "wineserver", "wineboot"}) {
            if (!testing::HaveTool(tool))
                GTEST_SKIP() << tool << " is not installed: the stand-in tests cover the logic";
        }
        // Nothing of Wine's reaches the real home or the user's prefix.
        env.emplace_back("HOME", dir.Dir("home"));
        env.emplace_back("WINEPREFIX", dir / "not-this-prefix");
        env.emplace_back("WINEDEBUG", "-all");
        env.emplace_back("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d");

        ProgramCommand boot;
        boot.program = Which("wineboot");
        boot.arguments = {"-i"};
        boot.winePrefix = prefix;
        boot.outputToStandardError = true;
        ProgramStart start = runner.Start(boot);
        ASSERT_TRUE(start.program) << text::ToUtf8(start.error);
        ASSERT_EQ(start.program->Wait(kBootLimit, nullptr).end, ProgramEnd{});
        ASSERT_EQ(server.WaitForEnd(prefix, kSettleLimit, nullptr), WineServerWait::Ended);
        for (const std::string& file : prefix.RegistryFiles())
            ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    }
    void TearDown() override {
        // A test that failed half-way may leave the prefix's server running.
        if (env.empty()) return;
        if (server.IsRunning(prefix)) server.End(prefix, kSettleLimit);
        EXPECT_FALSE(std::filesystem::exists(dir / "not-this-prefix"));
        // Debian's Wine leaves the prefix's private server directory in /tmp behind it.
        const std::string name = TempDir::Read(dir / "prefix/wineserver");
        if (!server.IsRunning(prefix) && name.rfind("wine-", 0) == 0 &&
            name.find('/') == std::string::npos) {
            std::error_code ec;
            std::filesystem::remove_all("/tmp/" + name, ec);
        }
    }

    // Runs the installer as the window would, waits for it and lets the prefix settle.
    ProgramEnd Install(const std::string& file, const std::string& arguments) {
        ChosenProgramCommand chosen = CommandForChosenFile(file, arguments, prefix);
        EXPECT_TRUE(chosen.command) << text::ToUtf8(chosen.error);
        if (!chosen.command) return {ProgramEnd::Kind::Unknown, 0};
        chosen.command->outputToStandardError = true;
        ProgramStart start = runner.Start(*chosen.command);
        EXPECT_TRUE(start.program) << text::ToUtf8(start.error);
        if (!start.program) return {ProgramEnd::Kind::Unknown, 0};
        ProgramWait wait = start.program->Wait(kInstallLimit, nullptr);
        EXPECT_EQ(wait.outcome, ProgramWait::Outcome::Ended);
        EXPECT_EQ(server.WaitForEnd(prefix, kSettleLimit, nullptr), WineServerWait::Ended);
        EXPECT_FALSE(server.IsRunning(prefix));
        return wait.end;
    }

    std::string SystemReg() const { return TempDir::Read(prefix.RegistryFiles()[0]); }

    TempDir dir;
    std::deque<ScopedEnv> env;
    WinePrefix prefix{dir / "prefix"};
    HostProgramRunner runner;
    HostWineServer server{runner};
};

TEST_F(WineInstallerTest, AnMsiWritesTheRegistryAndAnIniLine) {
    TestInstaller msi = testing::BuildTestMsi(dir);
    if (msi.file.empty()) GTEST_SKIP() << msi.skipReason;
    const std::string before = SystemReg();
    ASSERT_EQ(KeyBlock(before, testing::kMsiRegistryKey), "");

    EXPECT_EQ(Install(msi.file, "/qn"), ProgramEnd{});

    const std::string after = SystemReg();
    EXPECT_NE(after, before);
    EXPECT_NE(KeyBlock(after, testing::kMsiRegistryKey).find("\"Installed\"=\"yes\""),
              std::string::npos);
    const std::string ini =
        TempDir::Read(dir / ("prefix/drive_c/windows/" + std::string(testing::kMsiIniFile)));
    EXPECT_NE(ini.find("[Tolmi]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Installed=yes"), std::string::npos) << ini;
    EXPECT_TRUE(
        std::filesystem::exists(dir / "prefix/drive_c/Program Files (x86)/TolmiTest/readme.txt"));
}

TEST_F(WineInstallerTest, AnNsisInstallerWritesAFileAndTheRegistry) {
    TestInstaller nsis = testing::BuildTestNsis(dir);
    if (nsis.file.empty()) GTEST_SKIP() << nsis.skipReason;
    const std::string before = SystemReg();
    ASSERT_EQ(KeyBlock(before, testing::kNsisRegistryKey), "");

    // The installer's own exit status comes back through Wine.
    EXPECT_EQ(Install(nsis.file, "/S"),
              (ProgramEnd{ProgramEnd::Kind::Exited, testing::kNsisExitStatus}));

    const std::string after = SystemReg();
    EXPECT_NE(after, before);
    EXPECT_NE(KeyBlock(after, testing::kNsisRegistryKey).find("\"Installed\"=\"yes\""),
              std::string::npos);
    EXPECT_EQ(TempDir::Read(dir / "prefix/drive_c/Program Files/TolmiNsis/installed.txt"),
              "installed");
}

// A settling wait that passes its limit leaves the wineserver running, told as running by
// its lock; ending it ends it, with the Wine program it served.
TEST_F(WineInstallerTest, TheServerOutlivesAGivenUpWaitAndEndsWhenTold) {
    ASSERT_FALSE(server.IsRunning(prefix));
    ProgramCommand busy;
    busy.program = Which("wine");
    busy.arguments = {"cmd", "/c", "ping -n 120 127.0.0.1 >nul"};
    busy.winePrefix = prefix;
    busy.outputToStandardError = true;
    ProgramStart start = runner.Start(busy);
    ASSERT_TRUE(start.program) << text::ToUtf8(start.error);
    ASSERT_TRUE(Eventually([&] { return server.IsRunning(prefix); }));

    EXPECT_EQ(server.WaitForEnd(prefix, 500ms, nullptr), WineServerWait::TimedOut);
    EXPECT_TRUE(server.IsRunning(prefix));
    EXPECT_EQ(start.program->Wait(0ms, nullptr).outcome, ProgramWait::Outcome::TimedOut)
        << "the Wine program ended with the wait";

    EXPECT_EQ(server.End(prefix, kSettleLimit), WineServerEnd::Ended);
    EXPECT_FALSE(server.IsRunning(prefix));
    EXPECT_EQ(start.program->Wait(kSettleLimit, nullptr).outcome, ProgramWait::Outcome::Ended);
}

}  // namespace
}  // namespace tolmi
