#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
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

}  // namespace
}  // namespace tolmi
