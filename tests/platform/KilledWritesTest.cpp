#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/ProfileFile.h"
#include "platform/ProgramFacts.h"
#include "tests/RandomBytes.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"
#include "tests/platform/ChildProcess.h"

namespace tolmi {
namespace {

using testing::ChildProcess;
using testing::RandomBytes;
using testing::TempDir;
namespace fs = std::filesystem;

constexpr int kRounds = 16;

// The whole file at once: reading it a character at a time is slow under the sanitizers.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Runs `step` over and over in a child process and kills it with SIGKILL from here after
// `wait`, as a power loss or the user's kill would stop the program at that moment.
void KillWhileRepeating(const std::function<void()>& step, std::chrono::microseconds wait) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(20);
        for (;;) step();
    }
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(wait);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// How long `step` takes here, to spread the kills over it.
std::chrono::microseconds TimeOf(const std::function<void()>& step) {
    auto began = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 began);
}

// The moment of the kill of round `round`: from the very start of the child to two steps in.
std::chrono::microseconds Moment(std::chrono::microseconds step, int round) {
    return step * 2 * round / kRounds + std::chrono::microseconds(round % 3 * 150);
}

// Hidden names a write cut short left in `dir` beginning with `prefix`; removed, so that
// the next round shows whether its kill landed inside a write too.
int TakeLeftovers(const std::string& dir, const std::string& prefix) {
    int found = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        ++found;
        fs::remove(e.path());
    }
    return found;
}

// The backup of a start-up file killed at any moment: the copy of the last run is replaced
// only by a whole new one, so the program directory always holds one whole copy, never
// half of one and never none.
TEST(KilledWritesTest, ABackupKilledAtAnyMomentLeavesOneWholeCopy) {
    TempDir t;
    FileSystem files(t.Drives());
    const std::string first(400'000, 'a');
    const std::string second = RandomBytes(11, 600'000);
    t.File("c/first.sys", first);
    t.File("c/second.sys", second);
    const std::string backup = t.File("c/tolmi/config.BAK", first);
    bool toggle = false;
    auto step = [&] {
        toggle = !toggle;
        files.CopyFile(toggle ? "c:\\second.sys" : "c:\\first.sys", "c:\\tolmi\\config.bak");
    };
    const auto took = TimeOf(step);
    int landed = 0;
    for (int round = 0; round < kRounds; ++round) {
        KillWhileRepeating(step, Moment(took, round));
        const std::string now = ReadWhole(backup);
        ASSERT_TRUE(now == first || now == second) << "round " << round << ": " << now.size();
        landed += TakeLeftovers(t / "c/tolmi", ".config.BAK.") > 0;
    }
    EXPECT_GT(landed, 0) << "no kill landed inside a copy";
}

// 元に戻す killed at any moment: the user's file is its state of the stop or the start
// content, whole, never a part of either.
TEST(KilledWritesTest, ARestoreKilledAtAnyMomentLeavesTheFileWhole) {
    TempDir t;
    HostCompressedFiles files;
    const std::string stopped = RandomBytes(5, 400'000);
    const std::string started = RandomBytes(6, 600'000);
    const std::string store = t.Dir("run");
    t.File("c/windows/stopped", stopped);
    t.File("c/windows/started", started);
    const CompressOutcome one = files.Compress(t / "c/windows/stopped", store + "/1.zst", 1 << 22);
    const CompressOutcome two = files.Compress(t / "c/windows/started", store + "/2.zst", 1 << 22);
    ASSERT_TRUE(one.ok() && two.ok());
    fs::remove(t / "c/windows/stopped");
    fs::remove(t / "c/windows/started");
    const std::string target = t.File("c/windows/win.ini", stopped);
    bool toggle = false;
    auto step = [&] {
        toggle = !toggle;
        files.DecompressTo(store + (toggle ? "/2.zst" : "/1.zst"),
                           toggle ? two.content : one.content, target,
                           files.TemporaryBeside(target), {805'680'000, 0, {}});
    };
    const auto took = TimeOf(step);
    int landed = 0;
    for (int round = 0; round < kRounds; ++round) {
        KillWhileRepeating(step, Moment(took, round));
        const std::string now = ReadWhole(target);
        ASSERT_TRUE(now == stopped || now == started) << "round " << round << ": " << now.size();
        landed += TakeLeftovers(t / "c/windows", ".win.ini.") > 0;
    }
    EXPECT_GT(landed, 0) << "no kill landed inside a restore";
}

// The settings written key by key by a writer killed at any moment: the file keeps every
// line the user had, and each key the writer got to is there whole, once. A kill inside a
// write leaves that write's temporary file, which is how the kills are counted.
TEST(KilledWritesTest, SettingsKilledAtAnyMomentKeepEveryLineWhole) {
    TempDir dir;
    const std::string header = "; my own comment\r\n[Tolmi]\r\nSaveLog=0\r\n";
    const std::string path = dir.File("tolmi.ini", header);
    const std::string tool = std::string(TOLMI_TOOLS_DIR) + "/profile_writer";
    constexpr int kKeys = 60;
    auto argv = [&](int round) {
        std::vector<std::string> a = {tool, path, "Tolmi"};
        for (int k = 0; k < kKeys; ++k) {
            a.push_back("Key" + std::to_string(k));
            a.push_back(std::string(200, static_cast<char>('a' + round % 26)));
        }
        return a;
    };
    auto whole = [&](const std::string& content, int& keys) {
        keys = 0;
        if (content.rfind(header, 0) != 0) return false;
        std::size_t at = header.size();
        while (at < content.size()) {
            const std::size_t end = content.find("\r\n", at);
            if (end == std::string::npos) return false;
            const std::string line = content.substr(at, end - at);
            const std::string key = "Key" + std::to_string(keys) + "=";
            if (line.rfind(key, 0) != 0 || line.size() != key.size() + 200 ||
                line.find_first_not_of(line[key.size()], key.size()) != std::string::npos) {
                return false;
            }
            ++keys;
            at = end + 2;
        }
        return true;
    };
    auto began = std::chrono::steady_clock::now();
    {
        ChildProcess writer(argv(0));
        ASSERT_EQ(writer.Wait(), 0);
    }
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - began);
    int keys = 0;
    ASSERT_TRUE(whole(ReadWhole(path), keys));
    ASSERT_EQ(keys, kKeys);
    // Most of a writer's time goes to its writes, not all of it: the rounds go on, the
    // moments spread over the run again, until a kill has landed inside one.
    int landed = 0;
    for (int round = 1; round < kRounds || (landed == 0 && round < 8 * kRounds); ++round) {
        {
            ChildProcess writer(argv(round));
            ASSERT_TRUE(writer.Started());
            std::this_thread::sleep_for(took * (round % kRounds) / kRounds);
            writer.Kill();
            writer.Wait();
        }
        ASSERT_TRUE(whole(ReadWhole(path), keys)) << "round " << round;
        EXPECT_EQ(keys, kKeys) << "round " << round;
        landed += TakeLeftovers(dir.path(), ".tolmi.ini.") > 0;
    }
    EXPECT_GT(landed, 0) << "no kill landed inside a write";
}

// The seed of the per-user directory, taken from a portable copy that cannot be written, is
// there whole or not at all whenever the seeding is killed: a half seed would be taken for
// the user's settings and never seeded again.
TEST(KilledWritesTest, ASeedKilledAtAnyMomentIsWholeOrAbsent) {
    TempDir t;
    std::string portable = "[Tolmi]\r\nSaveLog=1\r\n";
    for (int i = 0; portable.size() < 600'000; ++i)
        portable += "Key" + std::to_string(i) + "=" + std::string(100, 'v') + "\r\n";
    t.File("bin/tolmi.ini", portable);
    if (!t.MakeUnwritable(t / "bin")) GTEST_SKIP() << "this host cannot make such a directory";
    testing::ScopedEnv xdg("XDG_DATA_HOME", t / "data");
    const std::string seed = t / "data/tolmi/tolmi.ini";
    auto step = [&] {
        ::unlink(seed.c_str());
        ProgramFacts::HostProgramDirectory(t / "bin");
    };
    const auto took = TimeOf(step);
    ASSERT_EQ(ReadWhole(seed), portable);
    for (int round = 0; round < kRounds; ++round) {
        KillWhileRepeating(step, Moment(took, round));
        if (fs::exists(seed)) {
            ASSERT_EQ(ReadWhole(seed), portable) << "round " << round;
        }
    }
    // Whatever a kill left, the next start has the whole seed, and the settings written
    // there take away what a seed cut short left behind.
    ProgramFacts::HostProgramDirectory(t / "bin");
    ASSERT_EQ(ReadWhole(seed), portable);
    ASSERT_TRUE(ProfileFile(seed).Write("Tolmi", "SaveLog", "0"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(t / "data/tolmi"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"tolmi.ini"});
}

}  // namespace
}  // namespace tolmi
