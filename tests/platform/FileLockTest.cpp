#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileLock.h"
#include "tests/TempDir.h"
#include "tests/platform/ChildProcess.h"

namespace tolmi {
namespace {

using testing::ChildProcess;
using testing::TempDir;
using Result = FileLock::Result;
using Kind = FileLock::Kind;

const std::string kHolder = std::string(TOLMI_TOOLS_DIR) + "/lock_holder";

std::unique_ptr<ChildProcess> Holder(const std::string& path, bool shared = false) {
    std::vector<std::string> argv{kHolder, path};
    if (shared) argv.push_back("shared");
    return std::make_unique<ChildProcess>(argv);
}

// Another process's lock is seen until that process lets go or dies; a kill needs no
// clean-up of its own.
TEST(FileLockTest, HeldByAnotherProcessUntilItEnds) {
    TempDir dir;
    const std::string path = dir / "owner.lock";
    auto first = Holder(path);
    ASSERT_EQ(first->ReadLine(), "held");
    FileLock mine;
    EXPECT_EQ(mine.Take(path, Kind::Exclusive, false), Result::Busy);
    EXPECT_EQ(mine.Take(path, Kind::Shared, false), Result::Busy);
    EXPECT_FALSE(mine.Held());
    EXPECT_EQ(Holder(path)->ReadLine(), "busy");

    first->Kill();
    EXPECT_EQ(first->Wait(), 128 + SIGKILL);
    EXPECT_EQ(mine.Take(path, Kind::Exclusive, false), Result::Held);
    EXPECT_EQ(Holder(path)->ReadLine(), "busy");
    mine.Release();
    EXPECT_EQ(Holder(path)->ReadLine(), "held");

    // Readers share it with one another, never with a writer.
    auto reader = Holder(path, true);
    ASSERT_EQ(reader->ReadLine(), "held");
    EXPECT_EQ(Holder(path, true)->ReadLine(), "held");
    EXPECT_EQ(mine.Take(path, Kind::Exclusive, false), Result::Busy);
    EXPECT_EQ(mine.Take(path, Kind::Shared, false), Result::Held);
}

// A writer waits for the process that holds the lock, and has it as soon as it lets go.
TEST(FileLockTest, AWriterWaitsForTheHolder) {
    TempDir dir;
    const std::string path = dir / "write.lock";
    auto holder = Holder(path, true);
    ASSERT_EQ(holder->ReadLine(), "held");
    std::atomic<int> got{-1};
    FileLock writer;
    std::thread waiting([&] { got = static_cast<int>(writer.Take(path, Kind::Exclusive, true)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(got.load(), -1) << "taken while another process held it";
    holder->CloseInput();
    waiting.join();
    EXPECT_EQ(got.load(), static_cast<int>(Result::Held));
    EXPECT_EQ(holder->Wait(), 0);
}

// A program started while the lock is held (an editor, Wine) does not inherit it: once this
// process lets go, the lock is free although that program still runs.
TEST(FileLockTest, AProgramStartedMeanwhileNeverKeepsIt) {
    TempDir dir;
    const std::string path = dir / "owner.lock";
    FileLock mine;
    ASSERT_EQ(mine.Take(path, Kind::Exclusive, false), Result::Held);
    auto started = Holder(dir / "other.lock");
    ASSERT_EQ(started->ReadLine(), "held");
    mine.Release();
    EXPECT_EQ(Holder(path)->ReadLine(), "held");
    started->CloseInput();
    EXPECT_EQ(started->Wait(), 0);
}

// A link in the lock file's place is never followed: nothing is created or locked where it
// points.
TEST(FileLockTest, NeverThroughALink) {
    TempDir dir;
    const std::string target = dir.File("mine.txt", "private\n");
    const std::string link = dir / "owner.lock";
    std::filesystem::create_symlink(target, link);
    FileLock lock;
    EXPECT_EQ(lock.Take(link, Kind::Exclusive, false), Result::Failed);
    EXPECT_FALSE(lock.Error().empty());
    EXPECT_EQ(Holder(target)->ReadLine(), "held") << "the link's target was locked";
    EXPECT_EQ(TempDir::Read(target), "private\n");

    const std::string dangling = dir / "write.lock";
    std::filesystem::create_symlink(dir / "nowhere", dangling);
    EXPECT_EQ(lock.Take(dangling, Kind::Exclusive, true), Result::Failed);
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

}  // namespace
}  // namespace tolmi
