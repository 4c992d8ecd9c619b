#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/HostCompressedFiles.h"
#include "store/RunStore.h"
#include "tests/RandomBytes.h"
#include "tests/StoreSnapshot.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::FilesSnapshot;
using testing::RandomBytes;
using testing::TempDir;
namespace fs = std::filesystem;

// The stop's record of a run and the removal of the store (a run discarded at the next
// start, or replaced by a new one) killed from outside at any moment: the store then holds
// the whole run, open or stopped, every copy checking out, or nothing that could be
// resumed. The stop's record never loses the run.
TEST(RunStoreKilledTest, AStopOrARemovalKilledAtAnyMomentLeavesTheRunWholeOrNone) {
    TempDir t;
    const std::string program = t.Dir("program");
    std::vector<std::pair<std::string, std::string>> contents;
    for (int i = 0; i < 60; ++i)
        contents.push_back({"f" + std::to_string(1000 + i) + ".ini", RandomBytes(i, 100 + i * 7)});
    RunManifest run;
    run.pattern = "c:\\windows\\*.ini";
    run.startTime = "07/14(Fri) 09:05";
    const Snapshot start = FilesSnapshot(t, "windows", contents);
    HostCompressedFiles files;
    RunStore store(files, program);

    struct Case {
        const char* what;
        std::function<void(RunStore&)> step;
        bool mayLoseTheRun;
    } cases[] = {
        {"the stop's record",
         [](RunStore& s) {
             StoreLoad load = s.Load();
             s.MarkStopped(load.start, "07/14(Fri) 10:30");
         },
         false},
        {"the removal", [](RunStore& s) { s.Remove(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In a child of its own, killed after `wait`; a negative wait lets it end.
        auto once = [&](std::chrono::microseconds wait) {
            pid_t pid = ::fork();
            if (pid == 0) {
                ::alarm(20);
                HostCompressedFiles childFiles;
                RunStore childStore(childFiles, program);
                c.step(childStore);
                ::raise(SIGKILL);
            }
            if (wait.count() >= 0) {
                std::this_thread::sleep_for(wait);
                ::kill(pid, SIGKILL);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
        };

        ASSERT_TRUE(store.Begin(run, start).saved);
        auto began = std::chrono::steady_clock::now();
        once(std::chrono::microseconds(-1));
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - began);
        for (int k = 0; k < 10; ++k) {
            ASSERT_TRUE(store.Begin(run, start).saved);
            once(took * k / 8);
            StoreLoad load = store.Load();
            if (load.state == StoreState::Open || load.state == StoreState::Stopped) {
                EXPECT_TRUE(load.damagedCopies.empty()) << "kill " << k;
                ASSERT_EQ(load.start.entries.size(), contents.size()) << "kill " << k;
                for (std::size_t i = 0; i < contents.size(); ++i) {
                    ASSERT_TRUE(store.Manifest().CopyOf(i).has()) << i;
                    ASSERT_EQ(store.ReadCopy(i, 1 << 20).bytes, TempDir::Read(start.HostPath(i)))
                        << i;
                }
            } else {
                EXPECT_TRUE(c.mayLoseTheRun)
                    << "kill " << k << ": " << static_cast<int>(load.state);
                EXPECT_TRUE(load.state == StoreState::Incomplete || load.state == StoreState::Empty)
                    << static_cast<int>(load.state);
            }
        }
    }
}

// すべて元に戻す killed from outside at any moment: every file is whole, its content of
// the stop or of the start, and the next start removes exactly the temporary files the
// undo left in the user's directory, never a hidden file of the user's that looks like one.
TEST(RunStoreKilledTest, AnUndoKilledAtAnyMomentLeavesNoTemporaryAfterTheNextStart) {
    TempDir t;
    const std::string program = t.Dir("program");
    std::vector<std::pair<std::string, std::string>> started, stopped;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "f" + std::to_string(1000 + i) + ".ini";
        started.push_back({name, RandomBytes(20 + i, 300'000)});
        stopped.push_back({name, RandomBytes(40 + i, 200'000)});
    }
    RunManifest run;
    run.pattern = "c:\\windows\\*.ini";
    run.startTime = "07/14(Fri) 09:05";
    run.limits.perFile = 1 << 20;
    const Snapshot start = FilesSnapshot(t, "windows", started);
    HostCompressedFiles files;
    // The copy that ran the undo the first time, gone (its owner lock with it) before the
    // kills begin.
    std::optional<RunStore> store(std::in_place, files, program);
    ASSERT_TRUE(store->Begin(run, start).saved);
    ASSERT_TRUE(store->MarkStopped(start, "07/14(Fri) 10:30").ok());
    // 元に戻す on every row in turn.
    auto undoAll = [&](const RunStore& s) {
        for (std::size_t i = 0; i < start.entries.size(); ++i) {
            FileOutcome o = s.Restore(i, start.HostPath(i));
            EXPECT_TRUE(o.ok()) << o.detail;
        }
    };
    // The user's own hidden files, named as a temporary of the undo would be.
    const std::string decoy = t.File("windows/.f1000.ini.Decoy1", "mine");
    const std::string decoyInStore = t.File("program/run/.f1001.ini.Decoy2", "mine too");

    auto layOut = [&] {
        for (const auto& [name, bytes] : stopped) t.File("windows/" + name, bytes);
    };
    auto temporaries = [&] {
        int found = 0;
        for (const auto& e : fs::directory_iterator(t / "windows")) {
            const std::string name = e.path().filename().string();
            if (name.front() == '.' && e.path() != decoy) ++found;
        }
        return found;
    };
    layOut();
    auto began = std::chrono::steady_clock::now();
    undoAll(*store);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - began);
    ASSERT_EQ(temporaries(), 0);
    store.reset();

    constexpr int kRounds = 24;
    int landed = 0;
    for (int k = 0; k < kRounds; ++k) {
        layOut();
        pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(20);
            HostCompressedFiles childFiles;
            RunStore childStore(childFiles, program);
            if (childStore.Claim() != StoreClaim::Owned) ::_exit(3);
            childStore.Load();
            for (;;) undoAll(childStore);
        }
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(took * 2 * k / kRounds +
                                    std::chrono::microseconds(k % 3 * 150));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << k;
        landed += temporaries() > 0;

        // The next start.
        RunStore next(files, program);
        ASSERT_EQ(next.Claim(), StoreClaim::Owned) << "round " << k;
        StoreLoad load = next.Load();
        EXPECT_EQ(load.state, StoreState::Stopped) << "round " << k;
        EXPECT_EQ(temporaries(), 0) << "round " << k;
        EXPECT_EQ(TempDir::Read(decoy), "mine");
        EXPECT_EQ(TempDir::Read(decoyInStore), "mine too");
        EXPECT_FALSE(fs::exists(t / "program/run/restoring")) << "round " << k;
        for (std::size_t i = 0; i < started.size(); ++i) {
            const std::string now = TempDir::Read(t / ("windows/" + started[i].first));
            EXPECT_TRUE(now == started[i].second || now == stopped[i].second)
                << "round " << k << ": " << started[i].first << " " << now.size();
        }
    }
    EXPECT_GT(landed, 0) << "no kill landed inside a restore";
}

}  // namespace
}  // namespace tolmi
