#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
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
    // Each run laid out by a copy that is gone before the child starts, so that the child
    // owns the store and its step is really done.
    auto begin = [&] {
        RunStore last(files, program);
        return last.Begin(run, start).saved;
    };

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

        ASSERT_TRUE(begin());
        auto began = std::chrono::steady_clock::now();
        once(std::chrono::microseconds(-1));
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - began);
        for (int k = 0; k < 10; ++k) {
            ASSERT_TRUE(begin());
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

// Where a kill of a start, its work on the disk and its stop landed, told by what the store
// holds afterwards.
enum class Landed {
    BeforeTheStart,   // the last run is still in place
    InTheStart,       // nothing to resume: the start had not returned
    InTheDiskWork,    // the run open, the last run's directory not yet removed
    BeforeTheStop,    // the run open, the background work done
    AfterTheStop,     // the run stopped
    kCount
};

const char* Name(Landed l) {
    constexpr const char* kNames[] = {"before the start", "in the start", "in the disk work",
                                      "before the stop", "after the stop"};
    return kNames[static_cast<int>(l)];
}

bool HasAside(const std::string& program) {
    for (const auto& e : fs::directory_iterator(program)) {
        if (e.path().filename().string().rfind("run.gone.", 0) == 0) return true;
    }
    return false;
}

// The whole life of a run in the real store, killed from outside at any moment: the start
// (the last run moved aside, the copies packed, the manifest put in place), the work it
// leaves to the store's own thread (each file put on the disk, the last run's directory
// removed), and the stop. Every run offered afterwards is whole, copy for copy; a kill never
// damages one, since the page cache holds every byte. What a crash of the machine could
// lose before that work ended (the end of the pack, or the manifest) is shown refused.
TEST(RunStoreKilledTest, AStartItsDiskWorkAndItsStopKilledAnywhereLeaveEveryRunWholeOrRefused) {
    TempDir t;
    const std::string program = t.Dir("program");
    std::vector<std::pair<std::string, std::string>> contents;
    for (int i = 0; i < 120; ++i)
        contents.push_back({"f" + std::to_string(1000 + i) + ".ini", RandomBytes(i, 30'000)});
    RunManifest run;
    run.pattern = "c:\\windows\\*.ini";
    run.startTime = "07/14(Fri) 09:05";
    const Snapshot start = FilesSnapshot(t, "windows", contents);
    HostCompressedFiles files;
    const std::string lastStop = "07/13(Thu) 18:00";
    const std::string stop = "07/14(Fri) 10:30";

    // The store as the last session left it: a stopped run, its owner gone.
    auto layOut = [&] {
        RunStore last(files, program);
        ASSERT_EQ(last.Claim(), StoreClaim::Owned);
        ASSERT_TRUE(last.Begin(run, start).saved);
        ASSERT_TRUE(last.MarkStopped(start, lastStop).ok());
    };
    auto once = [&](std::optional<std::chrono::microseconds> wait) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(20);
            HostCompressedFiles childFiles;
            RunStore child(childFiles, program);
            if (child.Claim() != StoreClaim::Owned) ::_exit(3);
            child.Load();
            if (!child.Begin(run, start).saved) ::_exit(4);
            child.Finish();
            if (!child.MarkStopped(start, stop).ok()) ::_exit(5);
            child.Finish();
            ::raise(SIGKILL);
        }
        if (wait) {
            std::this_thread::sleep_for(*wait);
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    };

    // The shortest of a few whole lives, so that the kills spread over one even when the
    // machine is busy.
    auto took = std::chrono::microseconds::max();
    for (int i = 0; i < 3; ++i) {
        layOut();
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(once(std::nullopt));
        took = std::min(took, std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - began));
    }

    int landed[static_cast<int>(Landed::kCount)] = {};
    int crashes = 0;
    int stopsCut = 0;
    auto enough = [&] {
        return landed[static_cast<int>(Landed::InTheStart)] >= 2 &&
               landed[static_cast<int>(Landed::InTheDiskWork)] >= 2 &&
               landed[static_cast<int>(Landed::AfterTheStop)] >= 1;
    };
    for (int k = 0; k < 144 && (k < 24 || !enough()); ++k) {
        SCOPED_TRACE("round " + std::to_string(k));
        layOut();
        // From the very start of the child to past its end.
        const auto wait = took * (k % 24) / 20 + std::chrono::microseconds(k / 24 * 90);
        ASSERT_TRUE(once(wait));

        const bool aside = HasAside(program);
        RunStore next(files, program);
        ASSERT_EQ(next.Claim(), StoreClaim::Owned);
        StoreLoad load = next.Load();
        Landed where;
        switch (load.state) {
            case StoreState::Stopped:
                where = next.Manifest().stopTime == lastStop ? Landed::BeforeTheStart
                                                             : Landed::AfterTheStop;
                break;
            case StoreState::Open:
                where = aside ? Landed::InTheDiskWork : Landed::BeforeTheStop;
                break;
            case StoreState::Incomplete:
            case StoreState::Empty:
                where = Landed::InTheStart;
                break;
            default:
                FAIL() << "a kill damaged the store: " << static_cast<int>(load.state);
        }
        ++landed[static_cast<int>(where)];
        if (where == Landed::InTheStart) continue;

        // Every run offered is whole.
        EXPECT_TRUE(load.damagedCopies.empty()) << Name(where);
        ASSERT_EQ(load.start.entries.size(), contents.size()) << Name(where);
        for (std::size_t i = 0; i < contents.size(); ++i) {
            ASSERT_TRUE(next.Manifest().CopyOf(i).has()) << i;
            ASSERT_EQ(next.ReadCopy(i, 1 << 20).bytes, contents[contents.size() - 1 - i].second)
                << Name(where) << ", copy " << i;
        }
        if (where == Landed::AfterTheStop) {
            // A crash of the machine before the stop's record reached the disk loses the
            // stop, never the run: a record cut short records no stop, and the run is
            // offered open, whole.
            const std::string record = program + "/run/stopped";
            fs::resize_file(record, fs::file_size(record) / 2);
            load = next.Load();
            ASSERT_EQ(load.state, StoreState::Open);
            ASSERT_EQ(load.start.entries.size(), contents.size());
            EXPECT_TRUE(load.damagedCopies.empty());
            ++stopsCut;
            continue;
        }
        if (where != Landed::InTheDiskWork) continue;

        // A crash of the machine at this moment could have lost what was not on the disk
        // yet: the end of the pack, or the manifest. Either is refused, never shown.
        const std::string pack = program + "/run/copies";
        const std::string manifest = program + "/run/manifest";
        if (++crashes % 2 == 1) {
            fs::resize_file(pack, fs::file_size(pack) / 2);
            load = next.Load();
            ASSERT_EQ(load.state, StoreState::Open);
            EXPECT_FALSE(load.damagedCopies.empty());
            std::size_t refused = 0;
            for (std::size_t i = 0; i < contents.size(); ++i) {
                const ReadOutcome copy = next.ReadCopy(i, 1 << 20);
                if (copy.ok()) {
                    EXPECT_EQ(copy.bytes, contents[contents.size() - 1 - i].second) << i;
                } else {
                    ++refused;
                    EXPECT_TRUE(copy.bytes.empty());
                }
            }
            EXPECT_EQ(refused, load.damagedCopies.size());
        } else {
            fs::resize_file(manifest, fs::file_size(manifest) / 3);
            load = next.Load();
            EXPECT_EQ(load.state, StoreState::Damaged);
            EXPECT_EQ(load.problem, ManifestProblem::Truncated);
            EXPECT_FALSE(next.HasRun());
        }
    }
    std::string counts;
    for (int i = 0; i < static_cast<int>(Landed::kCount); ++i)
        counts += std::string(Name(static_cast<Landed>(i))) + ": " + std::to_string(landed[i]) + "; ";
    EXPECT_TRUE(enough()) << counts;
    EXPECT_GT(crashes, 0);
    EXPECT_GT(stopsCut, 0);
    std::cout << "kills landed " << counts << "crashes shown refused: " << crashes
              << "; stop records cut short: " << stopsCut << "\n";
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
