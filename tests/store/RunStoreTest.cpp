#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "platform/scripted/ForwardingCompressedFiles.h"
#include "platform/HostPath.h"
#include "store/RecordLines.h"
#include "store/RestoreJournal.h"
#include "store/RunStore.h"
#include "tests/RandomBytes.h"
#include "tests/StoreSnapshot.h"
#include "tests/TempDir.h"
#include "tests/ZstdFrames.h"

namespace tolmi {
namespace {

using testing::FilesSnapshot;
using testing::RandomBytes;
using testing::TempDir;
namespace fs = std::filesystem;

// The host service with hooks to make one operation fail, as a full disk or a file being
// written at that moment would.
class FaultyFiles final : public scripted::ForwardingCompressedFiles {
  public:
    std::function<std::optional<CompressOutcome>(const std::string& source, int call)> compress;
    std::function<std::optional<FileOutcome>(const std::string& path)> write;
    // Called on the store's own thread.
    std::function<std::optional<FileOutcome>()> sync;
    std::function<void(const std::string& temporary)> restoring;
    bool failMakeDirectory = false;
    int compressCalls = 0;
    std::atomic<int> syncCalls{0};
    std::vector<std::string> lastDurable;  // the files of the last MakeDurable

    CompressOutcome AddToPack(const std::string& source, std::uint64_t maxBytes) override {
        ++compressCalls;
        if (compress) {
            if (auto o = compress(source, compressCalls)) return *o;
        }
        return host.AddToPack(source, maxBytes);
    }
    FileOutcome MakeDurable(const std::vector<std::string>& files,
                            const std::vector<std::string>& dirs) override {
        ++syncCalls;
        lastDurable = files;
        if (sync) {
            if (auto o = sync()) return *o;
        }
        return host.MakeDurable(files, dirs);
    }
    FileOutcome DecompressTo(const CopyAt& copy, const std::optional<ContentFacts>& expected,
                             const std::string& target, const std::string& temporary,
                             const RestoredFile& as) override {
        if (restoring) restoring(temporary);
        return host.DecompressTo(copy, expected, target, temporary, as);
    }
    FileOutcome WriteStream(const std::string& path, const std::function<void(ByteSink&)>& produce,
                            const std::function<void()>& tick, Flush flush) override {
        if (write) {
            if (auto o = write(path)) return *o;
        }
        return host.WriteStream(path, produce, tick, flush);
    }
    FileOutcome MakeDirectory(const std::string& path) override {
        if (failMakeDirectory) return {FileStatus::WriteFailed, "Read-only file system"};
        return host.MakeDirectory(path);
    }
};

CompressOutcome Outcome(FileStatus status, std::string detail = {}) {
    CompressOutcome o;
    o.status = status;
    o.detail = std::move(detail);
    return o;
}

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    if (!fs::exists(dir)) return names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A run's header and its start snapshot, as a start hands them to the store.
struct TestRun {
    RunManifest run;
    Snapshot start;
    std::string Host(std::size_t i) const { return start.HostPath(i); }
};

class RunStoreTest : public ::testing::Test {
  protected:
    TempDir t;
    std::string program = t.Dir("program");
    FaultyFiles files;
    RunStore store{files, program};

    // A run over files of the given names and contents, entries in snapshot order.
    TestRun Run(const std::vector<std::pair<std::string, std::string>>& contents,
                StoreLimits limits = {}) {
        TestRun r;
        r.run.pattern = "c:\\windows\\*.ini";
        r.run.startTime = "07/14(Fri) 09:05";
        r.run.startSeconds = 805'680'300;
        r.run.backupStamps = {"", "", "95/07/14 09:00:00", ""};
        r.run.limits = limits;
        r.start = FilesSnapshot(t, "windows", contents);
        return r;
    }
    StoreBegin Begin(const TestRun& r) { return store.Begin(r.run, r.start); }

    std::vector<NoCopyReason> Reasons(std::size_t entries) const {
        std::vector<NoCopyReason> out;
        for (std::size_t i = 0; i < entries; ++i) out.push_back(store.Manifest().CopyOf(i).missing);
        return out;
    }
};

TEST_F(RunStoreTest, KeepsCopiesNamedByNumberAndReadsThemBack) {
    TestRun r = Run({{"win.ini", "[windows]\r\nload=\r\n"},
                     {"system.ini", "[boot]\r\nshell=progman.exe\r\n"},
                     {"control.ini", ""}});
    r.start.unreadable = {"locked.ini"};
    StoreBegin begun = Begin(r);
    ASSERT_TRUE(begun.saved) << begun.failure.detail;
    EXPECT_TRUE(begun.notCopied.empty());
    store.Finish();
    EXPECT_EQ(files.lastDurable,
              (std::vector<std::string>{program + "/run/copies", program + "/run/manifest"}))
        << "each file of the run put on the disk by itself, after the start";
    EXPECT_EQ(store.Directory(), program + "/run");
    EXPECT_EQ(Names(program + "/run"), (std::vector<std::string>{"copies", "manifest"}));

    // In snapshot order: win.ini, system.ini, control.ini.
    const RunManifest& kept = store.Manifest();
    EXPECT_TRUE(store.Holds(r.start));
    ASSERT_EQ(kept.copies.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(kept.copies[i].index, i + 1);
        EXPECT_FALSE(kept.copies[i].timeChanged);
        EXPECT_EQ(kept.copies[i].mtime, r.start.entries[i].Mtime());
        ReadOutcome copy = store.ReadCopy(i, 1 << 20);
        ASSERT_TRUE(copy.ok());
        EXPECT_EQ(copy.bytes, TempDir::Read(r.Host(i)));
    }
    // The manifest names the files only in its entries; the copies know no names.
    std::string manifest = TempDir::Read(program + "/run/manifest");
    EXPECT_EQ(manifest.find("1.zst"), std::string::npos);
    EXPECT_EQ(manifest, kept.ToText(r.start));

    StoreLoad load = store.Load();
    EXPECT_EQ(load.state, StoreState::Open);
    EXPECT_TRUE(load.damagedCopies.empty());
    EXPECT_EQ(store.Manifest(), kept);
    EXPECT_EQ(store.Manifest().pattern, r.run.pattern);
    EXPECT_EQ(store.Manifest().backupStamps, r.run.backupStamps);
    // The start snapshot comes back as it was, for the window to take.
    EXPECT_EQ(load.start.hostDir, r.start.hostDir);
    EXPECT_EQ(load.start.unreadable, r.start.unreadable);
    ASSERT_EQ(load.start.entries.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(load.start.entries[i].Name(), r.start.entries[i].Name());
        EXPECT_EQ(load.start.HostPath(i), r.Host(i));
        EXPECT_EQ(load.start.entries[i].Mtime(), r.start.entries[i].Mtime());
    }
    EXPECT_TRUE(store.Holds(load.start));
    EXPECT_TRUE(store.Holds(r.start));

    ASSERT_TRUE(store.MarkStopped(load.start, "07/14(Fri) 10:30").ok());
    load = store.Load();
    EXPECT_EQ(load.state, StoreState::Stopped);
    EXPECT_EQ(store.Manifest().stopTime, "07/14(Fri) 10:30");
    EXPECT_EQ(load.start.entries.size(), 3u);
    EXPECT_TRUE(store.ReadCopy(0, 1 << 20).ok());
    // A snapshot of another run is not this run's.
    EXPECT_FALSE(store.Holds(Snapshot{}));
    EXPECT_EQ(store.MarkStopped(Snapshot{}, "x").status, FileStatus::Missing);
}

// Each copy counts as whole blocks of the disk, one at least, against the run's room.
TEST_F(RunStoreTest, LimitsPerFileAndPerRun) {
    // Snapshot order is descending: f, e, d, c, b, a. The run's room is four blocks.
    const std::uint64_t block = StoreLimits::kBlock;
    StoreLimits limits{true, 2 * block, 4 * block};
    TestRun r = Run({{"f.ini", std::string(90, 'f')},             // one block
                     {"e.ini", std::string(2 * block + 1, 'e')},  // over the per-file limit
                     {"d.ini", std::string(2 * block, 'd')},      // exactly at it: two blocks
                     {"c.ini", std::string(block + 1, 'c')},      // two blocks: past the room
                     {"b.ini", std::string(10, 'b')},             // small, but after the limit
                     {"a.ini", ""}},
                    limits);
    StoreBegin begun = Begin(r);
    ASSERT_TRUE(begun.saved);
    EXPECT_EQ(Reasons(6),
              (std::vector<NoCopyReason>{NoCopyReason::None, NoCopyReason::TooLarge,
                                         NoCopyReason::None, NoCopyReason::RunLimit,
                                         NoCopyReason::RunLimit, NoCopyReason::RunLimit}));
    EXPECT_EQ(store.Manifest().copies.size(), 4u)
        << "nothing is held for the files after the limit";
    EXPECT_EQ(store.Manifest().copies[1].content.size, 2 * block + 1);
    EXPECT_EQ(store.Manifest().copies[2].index, 2u);
    EXPECT_EQ(Names(program + "/run"), (std::vector<std::string>{"copies", "manifest"}));
    // The limits reached are part of the run.
    StoreLoad load = store.Load();
    EXPECT_EQ(Reasons(6),
              (std::vector<NoCopyReason>{NoCopyReason::None, NoCopyReason::TooLarge,
                                         NoCopyReason::None, NoCopyReason::RunLimit,
                                         NoCopyReason::RunLimit, NoCopyReason::RunLimit}));
    EXPECT_EQ(store.Manifest().limits, limits);
    EXPECT_EQ(store.ReadCopy(3, 1 << 20).status, FileStatus::Missing);
    EXPECT_EQ(store.ReadCopy(5, 1 << 20).status, FileStatus::Missing);

    // Empty files take a block each too: a room of two blocks holds two of them.
    r = Run({{"z3.ini", ""}, {"z2.ini", ""}, {"z1.ini", ""}}, {true, block, 2 * block});
    ASSERT_TRUE(Begin(r).saved);
    EXPECT_EQ(Reasons(3), (std::vector<NoCopyReason>{NoCopyReason::None, NoCopyReason::None,
                                                     NoCopyReason::RunLimit}));
    EXPECT_EQ(StoreLimits::OnDisk(0), block);
    EXPECT_EQ(StoreLimits::OnDisk(block), block);
    EXPECT_EQ(StoreLimits::OnDisk(block + 1), 2 * block);
}

// A tree run's link that leads out of the tree is never read for a copy: its reason is
// recorded (and read back), it takes no place among the files a run keeps, and a link
// inside the tree is copied as the file it leads to. A one-directory run copies its links.
TEST_F(RunStoreTest, ALinkOutOfTheTreeIsNeverCopied) {
    const std::string outside = t.File("outside/far.ini", "not the run's");
    for (const bool tree : {true, false}) {
        SCOPED_TRACE(tree ? "tree" : "one directory");
        StoreLimits limits;
        limits.files = 2;
        TestRun r = Run({{"z.ini", "z"}, {"a.ini", "a"}}, limits);
        // Snapshot order, descending: two links out, one in, z, a; the limit of two files is
        // met at z in the tree, at the second link in one directory.
        Snapshot& start = r.start;
        const std::vector<std::pair<std::string, std::string>> links = {
            {"zz2.ini", outside}, {"zz1.ini", "../outside/far.ini"}, {"zin.ini", "z.ini"}};
        std::vector<SnapshotEntry> entries;
        for (const auto& [name, target] : links) {
            fs::remove(start.hostDir + "/" + name);
            fs::create_symlink(target, start.hostDir + "/" + name);
            entries.emplace_back(name, name, 1);
        }
        for (std::size_t i = 0; i < start.entries.size(); ++i) entries.push_back(start.entries[i]);
        start.entries.Own() = entries;
        start.tree = tree;
        if (tree) start.bases = {{start.hostDir, {}}};
        files.compressCalls = 0;
        ASSERT_TRUE(Begin(r).saved);
        if (tree) {
            EXPECT_EQ(files.compressCalls, 2);
            EXPECT_EQ(Reasons(5), (std::vector<NoCopyReason>{
                                      NoCopyReason::LinkOut, NoCopyReason::LinkOut,
                                      NoCopyReason::None, NoCopyReason::None,
                                      NoCopyReason::RunLimit}));
        } else {
            EXPECT_EQ(files.compressCalls, 2);
            EXPECT_EQ(Reasons(5), (std::vector<NoCopyReason>{
                                      NoCopyReason::None, NoCopyReason::None,
                                      NoCopyReason::RunLimit, NoCopyReason::RunLimit,
                                      NoCopyReason::RunLimit}));
        }
        if (tree) {
            EXPECT_EQ(TempDir::Read(program + "/run/copies").find("run's"), std::string::npos);
        }
        ASSERT_EQ(store.Load().state, StoreState::Open);
        EXPECT_EQ(store.Manifest().CopyOf(0).missing,
                  tree ? NoCopyReason::LinkOut : NoCopyReason::None);
        if (tree) {
            EXPECT_EQ(store.ReadCopy(2, 10).bytes, "z");
        } else {
            EXPECT_EQ(store.ReadCopy(0, 100).bytes, "not the run's");
        }
    }
}

// The count of files read for copies is a limit of its own: whatever their sizes, the files
// after the first `files` of the listing get no copy, the run-limit reason recorded once
// for all of them, and a file read without a copy counts as well.
TEST_F(RunStoreTest, TheCountOfFilesIsALimit) {
    std::vector<std::pair<std::string, std::string>> contents;
    for (int i = 0; i < 8; ++i) contents.push_back({"f" + std::to_string(i) + ".ini", "x"});
    StoreLimits limits;
    limits.files = 5;
    TestRun r = Run(contents, limits);
    // Snapshot order: f7 ... f0; f6 cannot be read.
    fs::remove(r.Host(1));
    fs::create_directory(r.Host(1));
    StoreBegin begun = Begin(r);
    ASSERT_TRUE(begun.saved);
    EXPECT_EQ(begun.notCopied, (std::vector<std::size_t>{1}));
    EXPECT_EQ(files.compressCalls, 5);
    EXPECT_EQ(Reasons(8), (std::vector<NoCopyReason>{
                              NoCopyReason::None, NoCopyReason::Unreadable, NoCopyReason::None,
                              NoCopyReason::None, NoCopyReason::None, NoCopyReason::RunLimit,
                              NoCopyReason::RunLimit, NoCopyReason::RunLimit}));
    EXPECT_EQ(Names(program + "/run"), (std::vector<std::string>{"copies", "manifest"}));
    store.Load();
    EXPECT_EQ(store.Manifest().limits.files, 5u);
    EXPECT_EQ(store.Manifest().CopyOf(7).missing, NoCopyReason::RunLimit);
    EXPECT_TRUE(store.ReadCopy(4, 10).ok());
    EXPECT_EQ(store.ReadCopy(5, 10).status, FileStatus::Missing);

    // None at all.
    limits.files = 0;
    r = Run({{"win.ini", "w"}}, limits);
    ASSERT_TRUE(Begin(r).saved);
    EXPECT_EQ(Reasons(1), (std::vector<NoCopyReason>{NoCopyReason::RunLimit}));
    store.Finish();
    EXPECT_EQ(files.lastDurable, std::vector<std::string>{program + "/run/manifest"})
        << "no copy, no pack";
    EXPECT_EQ(Names(program + "/run"), (std::vector<std::string>{"manifest"}));
}

// The few hundred ini files of a Windows directory all get their copy at the defaults. What
// such a directory asks of them: four hundred small ini files of a block each, and one of
// 900 KB. A few files of each kind show that the defaults keep them and read them back.
TEST_F(RunStoreTest, AWindowsDirectoryIsCopiedWhole) {
    constexpr std::uint64_t kSmallFiles = 400;
    constexpr std::uint64_t kBig = 900'000;
    const StoreLimits defaults;
    EXPECT_GE(defaults.files, kSmallFiles + 1) << "files read for copies";
    EXPECT_GE(defaults.perRun, kSmallFiles * StoreLimits::OnDisk(1) + StoreLimits::OnDisk(kBig))
        << "the run's room";

    std::vector<std::pair<std::string, std::string>> contents;
    for (int i = 0; i < 3; ++i) {
        std::string body;
        for (int k = 0; k < 40; ++k)
            body += "key" + std::to_string(k) + "=" + std::to_string(i) + "\r\n";
        contents.push_back({"setup" + std::to_string(i) + ".ini", body});
    }
    contents.push_back({"big.ini", std::string(kBig, 'b')});
    TestRun r = Run(contents);
    ASSERT_EQ(r.run.limits, defaults);
    ASSERT_TRUE(Begin(r).saved);
    ASSERT_EQ(store.Manifest().copies.size(), contents.size());
    StoreLoad load = store.Load();
    EXPECT_TRUE(load.damagedCopies.empty());
    for (std::size_t i = 0; i < contents.size(); ++i) {
        ASSERT_TRUE(store.Manifest().CopyOf(i).has()) << i;
        EXPECT_EQ(store.ReadCopy(i, 1 << 20).bytes, TempDir::Read(r.Host(i))) << i;
    }
}

TEST_F(RunStoreTest, SwitchedOffKeepsTheRunWithoutCopies) {
    TestRun r = Run({{"win.ini", "a"}, {"system.ini", "b"}}, {false, 100, 100, 100});
    StoreBegin begun = Begin(r);
    ASSERT_TRUE(begun.saved);
    EXPECT_EQ(Reasons(2),
              (std::vector<NoCopyReason>{NoCopyReason::SwitchedOff, NoCopyReason::SwitchedOff}));
    EXPECT_TRUE(store.Manifest().copies.empty());
    store.Finish();
    EXPECT_EQ(files.lastDurable, std::vector<std::string>{program + "/run/manifest"});
    EXPECT_EQ(Names(program + "/run"), (std::vector<std::string>{"manifest"}));
    StoreLoad load = store.Load();
    EXPECT_EQ(load.state, StoreState::Open);
    EXPECT_EQ(load.start.entries.size(), 2u);
    EXPECT_EQ(Reasons(2),
              (std::vector<NoCopyReason>{NoCopyReason::SwitchedOff, NoCopyReason::SwitchedOff}));
}

TEST_F(RunStoreTest, FilesThatCannotBeReadAreNamedAndTheRestKept) {
    TestRun r = Run({{"win.ini", "a"}, {"system.ini", "b"}, {"gone.ini", "c"}});
    // Snapshot order: win.ini, system.ini, gone.ini.
    fs::remove(r.Host(2));
    fs::remove(r.Host(1));
    fs::create_directory(r.Host(1));
    StoreBegin begun = Begin(r);
    ASSERT_TRUE(begun.saved);
    EXPECT_EQ(begun.notCopied, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(Reasons(3), (std::vector<NoCopyReason>{NoCopyReason::None, NoCopyReason::Unreadable,
                                                     NoCopyReason::Unreadable}));
    EXPECT_FALSE(store.Manifest().copies[2].problem.empty());
}

// The time of a file that changed between the snapshot and its copy is marked, and the copy
// holds what it was when copied.
TEST_F(RunStoreTest, TimeThatMovedBeforeTheCopyIsMarked) {
    TestRun r = Run({{"win.ini", "new"}, {"system.ini", "same"}});
    const std::int64_t listed = r.start.entries[0].Mtime() - 60;
    r.start.entries.Own()[0].SetTimeAndId(listed, FileId{});
    Begin(r);
    EXPECT_TRUE(store.Manifest().copies[0].timeChanged);
    EXPECT_FALSE(store.Manifest().copies[1].timeChanged);
    EXPECT_EQ(store.Manifest().copies[0].mtime, listed + 60);
}

TEST_F(RunStoreTest, AFileBeingWrittenIsTriedAgainThenGivenUp) {
    TestRun r = Run({{"win.ini", "a"}, {"system.ini", "b"}});
    // win.ini changes once while it is read, system.ini every time.
    files.compress = [](const std::string& source, int call) -> std::optional<CompressOutcome> {
        if (source.ends_with("win.ini") && call == 1) return Outcome(FileStatus::Changed);
        if (source.ends_with("system.ini")) return Outcome(FileStatus::Changed);
        return std::nullopt;
    };
    StoreBegin begun = Begin(r);
    EXPECT_EQ(files.compressCalls, 4);
    EXPECT_EQ(Reasons(2),
              (std::vector<NoCopyReason>{NoCopyReason::None, NoCopyReason::Unreadable}));
    EXPECT_EQ(begun.notCopied, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(store.ReadCopy(0, 10).ok());
}

TEST_F(RunStoreTest, AFullDiskIsReportedAndWhatWasWrittenStillServes) {
    TestRun r = Run({{"win.ini", "a"}, {"system.ini", "b"}, {"control.ini", "c"}});
    files.compress = [](const std::string& source, int) -> std::optional<CompressOutcome> {
        if (source.ends_with("system.ini"))
            return Outcome(FileStatus::WriteFailed, "No space left");
        return std::nullopt;
    };
    StoreBegin begun = Begin(r);
    ASSERT_TRUE(begun.saved);
    EXPECT_EQ(Reasons(3), (std::vector<NoCopyReason>{NoCopyReason::None, NoCopyReason::NotSaved,
                                                     NoCopyReason::None}));
    EXPECT_EQ(store.Manifest().copies[1].problem, "No space left");
    EXPECT_EQ(store.Manifest().copies[2].index, 2u);

    // The run's files cannot be put on the disk: the start has returned long before; the
    // stop says so, once, after recording itself, and then the stop's own flush says so too.
    files.sync = []() -> std::optional<FileOutcome> {
        return FileOutcome{FileStatus::WriteFailed, "Input/output error"};
    };
    begun = Begin(r);
    EXPECT_TRUE(begun.saved);
    FileOutcome stopped = store.MarkStopped(r.start, "07/14(Fri) 10:30");
    EXPECT_EQ(stopped.detail, "Input/output error");
    EXPECT_EQ(store.Finish().detail, "Input/output error");
    EXPECT_TRUE(store.Finish().ok()) << "told once";
    files.sync = nullptr;
    EXPECT_EQ(store.Load().state, StoreState::Stopped);

    // The manifest itself cannot be written: the run stays in hand, but does not survive.
    files.write = [](const std::string&) -> std::optional<FileOutcome> {
        return FileOutcome{FileStatus::WriteFailed, "No space left"};
    };
    begun = Begin(r);
    EXPECT_FALSE(begun.saved);
    EXPECT_EQ(begun.failure.status, FileStatus::WriteFailed);
    EXPECT_TRUE(store.HasRun());
    EXPECT_TRUE(store.ReadCopy(0, 10).ok());
    EXPECT_EQ(store.Load().state, StoreState::Incomplete);

    // No directory at all.
    files.failMakeDirectory = true;
    begun = Begin(r);
    EXPECT_FALSE(begun.saved);
    EXPECT_EQ(Reasons(3), std::vector<NoCopyReason>(3, NoCopyReason::NotSaved));
    EXPECT_EQ(store.Manifest().CopyOf(0).problem, "Read-only file system");
}

TEST_F(RunStoreTest, ANewRunReplacesTheLastAndLeavesForeignFiles) {
    Begin(Run({{"a.ini", "1"}, {"b.ini", "2"}, {"c.ini", "3"}}));
    t.File("program/run/notes.txt", "mine");
    t.File("program/run/.manifest.AbCdEf", "left by a kill");
    fs::remove_all(t / "windows");
    Begin(Run({{"win.ini", "w"}}));
    EXPECT_EQ(Names(program + "/run"),
              (std::vector<std::string>{"copies", "manifest", "notes.txt"}));
    StoreLoad load = store.Load();
    EXPECT_EQ(load.state, StoreState::Open);
    EXPECT_EQ(load.start.entries.size(), 1u);

    EXPECT_TRUE(store.Remove().ok());
    EXPECT_FALSE(store.HasRun());
    EXPECT_EQ(Names(program + "/run"), (std::vector<std::string>{"notes.txt"}));
    fs::remove(program + "/run/notes.txt");
    Begin(Run({{"win.ini", "w"}}));
    EXPECT_TRUE(store.Remove().ok());
    EXPECT_FALSE(fs::exists(program + "/run"));
    EXPECT_EQ(store.Load().state, StoreState::Empty);
    EXPECT_TRUE(store.Remove().ok());
    store.Finish();
    EXPECT_EQ(Names(program), (std::vector<std::string>{"owner.lock", "write.lock"}));
}

// A start returns without waiting for the disk; the stop waits for that work to end before
// it records itself, calling its tick meanwhile (the window painted), and a wait that ends
// in a failure of the disk is told once.
TEST_F(RunStoreTest, TheStartLeavesTheDiskToItsThreadAndTheStopWaitsForIt) {
    std::atomic<bool> released{false};
    files.sync = [&]() -> std::optional<FileOutcome> {
        while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::nullopt;
    };
    TestRun r = Run({{"win.ini", "[windows]\r\n"}, {"system.ini", "[boot]\r\n"}});
    ASSERT_TRUE(Begin(r).saved);
    EXPECT_TRUE(store.Busy()) << "the start waited for the disk";
    // The run is open for whoever reads the store meanwhile, a kill from now on loses nothing.
    {
        RunStore reader(files, program);
        EXPECT_EQ(reader.Load().state, StoreState::Open);
        EXPECT_EQ(reader.ReadCopy(0, 100).bytes, "[windows]\r\n");
    }
    int ticks = 0;
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        released = true;
    });
    const FileOutcome stopped = store.MarkStopped(r.start, "07/14(Fri) 10:30", [&] {
        ++ticks;
        EXPECT_FALSE(std::filesystem::exists(program + "/run/stopped"))
            << "recorded before the start was on the disk";
    });
    release.join();
    EXPECT_TRUE(stopped.ok());
    EXPECT_GE(ticks, 2);
    store.Finish();
    EXPECT_FALSE(store.Busy());
    EXPECT_EQ(files.syncCalls, 2) << "the start's files, then the stop's record";
    EXPECT_EQ(store.Load().state, StoreState::Stopped);
}

// The last run's directory is moved aside in one step and removed after the start; one a
// kill left aside is removed after the next load, by the store's owner, and only the store's
// own files of it.
TEST_F(RunStoreTest, TheLastRunGoesAsideAndIsRemovedAfterwards) {
    Begin(Run({{"a.ini", "1"}, {"b.ini", "2"}}));
    const std::string firstPack = TempDir::Read(program + "/run/copies");
    fs::remove_all(t / "windows");
    TestRun r = Run({{"win.ini", "w"}});
    ASSERT_TRUE(Begin(r).saved);
    EXPECT_NE(TempDir::Read(program + "/run/copies"), firstPack);
    store.Finish();
    EXPECT_EQ(Names(program), (std::vector<std::string>{"owner.lock", "run", "write.lock"}));

    t.File("program/run.gone.AbC123/copies", "left by a kill");
    t.File("program/run.gone.AbC123/manifest", "left by a kill");
    t.File("program/run.gone.AbC123/7.zst", "left by a kill");
    t.File("program/run.gone.XyZ789/copies", "left by a kill");
    t.File("program/run.gone.XyZ789/notes.txt", "mine");
    t.File("program/run.gone.toolong/copies", "not a name of the store's");
    {
        RunStore stranger(files, program);
        stranger.Load();
        stranger.Finish();
        EXPECT_TRUE(fs::exists(program + "/run.gone.AbC123")) << "not the owner's";
    }
    EXPECT_EQ(store.Load().state, StoreState::Open);
    store.Finish();
    EXPECT_EQ(Names(program),
              (std::vector<std::string>{"owner.lock", "run", "run.gone.XyZ789", "run.gone.toolong",
                                        "write.lock"}));
    EXPECT_EQ(Names(program + "/run.gone.XyZ789"), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(store.ReadCopy(0, 10).bytes, "w");
}

TEST_F(RunStoreTest, DamageIsFoundAndNeverUsed) {
    TestRun r = Run({{"win.ini", "[windows]\r\n"}, {"system.ini", "[boot]\r\n"}});
    ASSERT_TRUE(Begin(r).saved);
    const std::string manifest = TempDir::Read(program + "/run/manifest");

    // A damaged copy: the run is still whole, the copy is named and refused.
    const std::string pack = TempDir::Read(program + "/run/copies");
    t.File("program/run/copies", pack.substr(0, pack.size() - 3));
    StoreLoad load = store.Load();
    EXPECT_EQ(load.state, StoreState::Open);
    EXPECT_EQ(load.damagedCopies, (std::vector<std::size_t>{1}));
    EXPECT_EQ(store.ReadCopy(1, 1 << 20).status, FileStatus::Damaged);
    std::string current = t.File("windows/system.ini", "changed");
    EXPECT_EQ(store.Restore(1, current).status, FileStatus::Damaged);
    EXPECT_EQ(TempDir::Read(current), "changed");

    // The pack swapped for a link to a file outside the store.
    std::string outside = t / "outside.zst";
    t.File("outside.zst", pack);
    fs::remove(program + "/run/copies");
    fs::create_symlink(outside, program + "/run/copies");
    load = store.Load();
    EXPECT_EQ(load.damagedCopies, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(store.ReadCopy(0, 1 << 20).status, FileStatus::NotOrdinary);

    // A manifest cut short, or changed.
    t.File("program/run/manifest", manifest.substr(0, manifest.size() / 2));
    load = store.Load();
    EXPECT_EQ(load.state, StoreState::Damaged);
    EXPECT_EQ(load.problem, ManifestProblem::Truncated);
    EXPECT_FALSE(store.HasRun());
    EXPECT_EQ(store.ReadCopy(0, 1 << 20).status, FileStatus::Missing);
    std::string edited = manifest;
    edited[manifest.find("win.ini")] = 'W';
    t.File("program/run/manifest", edited);
    EXPECT_EQ(store.Load().problem, ManifestProblem::ChecksumWrong);

    // Removing a damaged store removes its files, the linked copy's target stays.
    EXPECT_TRUE(store.Remove().ok());
    EXPECT_FALSE(fs::exists(program + "/run"));
    EXPECT_TRUE(fs::exists(outside));
}

// The stop is a record of its own beside the manifest, which it leaves as the start wrote
// it. Only a whole record of this very run stops it: one cut short (a crash of the machine
// before it reached the disk), changed, or of another run leaves the run open and whole. A
// load for a start that replaces the run reads a stopped one no further than its state.
TEST_F(RunStoreTest, TheStopIsARecordOfItsOwnThatOnlyCountsWhole) {
    TestRun r = Run({{"win.ini", "[windows]\r\n"}, {"system.ini", "[boot]\r\n"}});
    ASSERT_TRUE(Begin(r).saved);
    store.Finish();
    const std::string manifest = TempDir::Read(program + "/run/manifest");
    ASSERT_TRUE(store.MarkStopped(r.start, "07/14(Fri) 10:30").ok());
    store.Finish();
    EXPECT_EQ(TempDir::Read(program + "/run/manifest"), manifest);
    const std::string record = TempDir::Read(program + "/run/stopped");
    ASSERT_FALSE(record.empty());
    {
        RunStore reader(files, program);
        EXPECT_EQ(reader.Load().state, StoreState::Stopped);
        EXPECT_EQ(reader.Manifest().stopTime, "07/14(Fri) 10:30");
        const StoreLoad replacing = reader.Load(LoadFor::Replace);
        EXPECT_EQ(replacing.state, StoreState::Stopped);
        EXPECT_EQ(reader.Manifest().stopTime, "07/14(Fri) 10:30");
        EXPECT_FALSE(reader.HasRun()) << "a run to be replaced is not one to use";
        EXPECT_TRUE(replacing.start.entries.empty());
    }

    std::string changed = record;
    changed[changed.find("10:30")] = '2';
    std::string otherRun = record;
    otherRun.replace(otherRun.find("805680300"), 9, "805680301");
    const struct {
        const char* what;
        std::string bytes;
    } records[] = {
        {"cut short", record.substr(0, record.size() / 2)},
        {"empty", ""},
        {"changed", changed},
        {"of another run (its checksum made again)", [&] {
             const std::string body = otherRun.substr(0, otherRun.rfind("checksum "));
             return record_lines::SealRecords(body);
         }()},
    };
    for (const auto& c : records) {
        SCOPED_TRACE(c.what);
        t.File("program/run/stopped", c.bytes);
        for (LoadFor purpose : {LoadFor::Use, LoadFor::Replace}) {
            RunStore reader(files, program);
            const StoreLoad load = reader.Load(purpose);
            EXPECT_EQ(load.state, StoreState::Open);
            EXPECT_TRUE(reader.HasRun());
            EXPECT_EQ(load.start.entries.size(), 2u);
            EXPECT_TRUE(load.damagedCopies.empty());
            EXPECT_EQ(reader.Manifest().stopTime, "");
        }
    }
    // Put back whole, it stops the run again; a new start replaces it with the run.
    t.File("program/run/stopped", record);
    EXPECT_EQ(store.Load().state, StoreState::Stopped);
    ASSERT_TRUE(Begin(r).saved);
    store.Finish();
    EXPECT_FALSE(fs::exists(program + "/run/stopped"));
    EXPECT_EQ(store.Load().state, StoreState::Open);
}

// A store whose copies were swapped for crafted frames: one holding the same content in other
// bytes, and one of 64 KiB that would decode to 2 GiB. A resumed run finds both by their
// compressed bytes against the manifest, without decoding either, and neither is ever shown
// or restored; the frames as they were written check out again.
TEST_F(RunStoreTest, CopiesAreCheckedByTheFramesThatWereWritten) {
    namespace frames = testing::zstd_frames;
    const std::string win = "[windows]\r\nload=\r\n";
    const std::string system(100'000, 's');
    TestRun r = Run({{"win.ini", win}, {"system.ini", system}});
    ASSERT_TRUE(Begin(r).saved);
    // Crafted frames in the pack's place, each as long as the copy it stands for.
    const std::string pack = TempDir::Read(program + "/run/copies");
    const RunManifest kept = store.Manifest();
    std::string crafted = frames::Stored(win);
    crafted.resize(kept.copies[0].length, '\0');
    std::string large = frames::Runs(system.size(), 2ull << 30);
    large.resize(kept.copies[1].length, '\0');
    t.File("program/run/copies", crafted + large);

    StoreLoad load = store.Load();
    EXPECT_EQ(load.state, StoreState::Open);
    EXPECT_EQ(load.damagedCopies, (std::vector<std::size_t>{0, 1}));
    t.File("windows/win.ini", "changed");
    t.File("windows/system.ini", "changed too");
    for (std::size_t i : {0u, 1u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.ReadCopy(i, 1 << 20).status, FileStatus::Damaged);
        EXPECT_EQ(store.Restore(i, r.Host(i)).status, FileStatus::Damaged);
    }
    EXPECT_EQ(TempDir::Read(r.Host(0)), "changed");
    EXPECT_EQ(TempDir::Read(r.Host(1)), "changed too");

    t.File("program/run/copies", pack);
    load = store.Load();
    EXPECT_TRUE(load.damagedCopies.empty());
    EXPECT_EQ(store.ReadCopy(0, 1 << 20).bytes, win);
    ASSERT_TRUE(store.Restore(1, r.Host(1)).ok());
    EXPECT_EQ(TempDir::Read(r.Host(1)), system);
}

TEST_F(RunStoreTest, StoreDirectoryThatIsALinkIsNeverFollowed) {
    std::string elsewhere = t.Dir("elsewhere");
    t.File("elsewhere/manifest", "not ours");
    t.File("elsewhere/1.zst", "not ours");
    fs::create_directory_symlink(elsewhere, program + "/run");

    StoreLoad load = store.Load();
    EXPECT_EQ(load.state, StoreState::Damaged);
    EXPECT_EQ(load.failure.status, FileStatus::NotOrdinary);
    EXPECT_TRUE(store.Remove().ok());
    EXPECT_FALSE(fs::exists(program + "/run") || fs::is_symlink(program + "/run"));
    EXPECT_EQ(Names(elsewhere), (std::vector<std::string>{"1.zst", "manifest"}));

    // A new run makes its own directory in the link's place.
    fs::create_directory_symlink(elsewhere, program + "/run");
    EXPECT_TRUE(Begin(Run({{"win.ini", "w"}})).saved);
    EXPECT_FALSE(fs::is_symlink(program + "/run"));
    EXPECT_EQ(Names(elsewhere), (std::vector<std::string>{"1.zst", "manifest"}));
}

// A file of the user's where the store's directory belongs is theirs: it is never removed
// to make room, and the run goes on without copies.
TEST_F(RunStoreTest, AFileInTheStoresPlaceIsLeftAlone) {
    t.File("program/run", "the user's own notes");
    StoreBegin begun = Begin(Run({{"win.ini", "w"}}));
    EXPECT_FALSE(begun.saved);
    EXPECT_EQ(begun.failure.status, FileStatus::NotOrdinary);
    EXPECT_EQ(TempDir::Read(program + "/run"), "the user's own notes");
    EXPECT_EQ(store.Load().state, StoreState::Damaged);
    EXPECT_EQ(store.Remove().status, FileStatus::NotOrdinary);
    EXPECT_EQ(TempDir::Read(program + "/run"), "the user's own notes");
}

TEST_F(RunStoreTest, RestorePutsBackContentAndTime) {
    TestRun r = Run({{"win.ini", "[windows]\r\nload=\r\n"}, {"system.ini", "big"}});
    TempDir::SetTime(r.Host(0), 805'680'000);
    r.start.entries.Own()[0].SetTimeAndId(805'680'000, FileId{});
    Begin(r);
    std::string win = t.File("windows/win.ini", "[windows]\r\nload=setup.exe\r\n");
    TempDir::SetTime(win, 805'690'000);

    ASSERT_TRUE(store.Restore(0, win).ok());
    EXPECT_EQ(TempDir::Read(win), "[windows]\r\nload=\r\n");
    EXPECT_EQ(FileSystem::HostFileTime(win), 805'680'000);
    // A deleted file comes back the same way.
    fs::remove(win);
    ASSERT_TRUE(store.Restore(0, win).ok());
    EXPECT_EQ(TempDir::Read(win), "[windows]\r\nload=\r\n");
}

// The record of an undo's temporary files: written before the first of them is created,
// gone once the undo is over, and whatever it says, the next start removes only a regular
// file of the user's with a temporary's name that it names, never a link, a file of
// another name or anything a damaged record names.
TEST_F(RunStoreTest, TheRecordOfAnUndoRemovesOnlyTheTemporariesItNames) {
    TestRun r = Run({{"win.ini", "start"}});
    ASSERT_TRUE(Begin(r).saved);
    const std::string journal = program + "/run/restoring";
    // The store names the temporary on the disk before it exists.
    int restores = 0;
    files.restoring = [&](const std::string& temporary) {
        ++restores;
        EXPECT_EQ(hostpath::Parent(temporary), t / "windows");
        EXPECT_FALSE(fs::exists(temporary));
        std::optional<RestoreJournal> during = RestoreJournal::Parse(TempDir::Read(journal));
        ASSERT_TRUE(during.has_value());
        EXPECT_EQ(during->temporaries, std::vector<std::string>{temporary});
    };
    ASSERT_TRUE(store.Restore(0, r.Host(0)).ok());
    EXPECT_EQ(restores, 1);
    EXPECT_FALSE(fs::exists(journal));
    files.restoring = {};

    // A store that cannot record the temporary creates none and restores nothing.
    t.File("windows/win.ini", "changed");
    files.write = [&](const std::string& path) -> std::optional<FileOutcome> {
        if (path == journal) return Outcome(FileStatus::WriteFailed, "full");
        return std::nullopt;
    };
    EXPECT_EQ(store.Restore(0, r.Host(0)).status, FileStatus::WriteFailed);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(TempDir::Read(r.Host(0)), "changed");
    EXPECT_EQ(Names(t / "windows"), std::vector<std::string>{"win.ini"});
    files.write = {};

    const std::string temp = t.File("windows/.win.ini.AbC123", "left by a kill");
    const std::string mine = t.File("windows/.win.ini.Mine99", "the user's");
    const std::string plain = t.File("windows/win.ini", "the user's file");
    const std::string target = t.File("elsewhere/.bashrc.Zz9999", "private");
    fs::create_symlink(target, t / "windows/.win.ini.Link00");
    const std::string twoNames = t.File("windows/.win.ini.Hard00", "two names");
    fs::create_hard_link(twoNames, t / "elsewhere/hard");
    struct Case {
        const char* what;
        std::string text;
        bool removesTemp;
    } cases[] = {
        {"a whole record",
         RestoreJournal{
             {temp, t / "windows/.win.ini.Link00", twoNames, t / "windows/.win.ini.Gone00"}}
             .ToText(),
         true},
        // No record this program wrote: it names nothing at all.
        {"a record naming a file of another name", RestoreJournal{{temp, plain}}.ToText(), false},
        {"a record cut short", RestoreJournal{{temp}}.ToText().substr(0, 40), false},
        {"a record with a changed byte",
         [&] {
             std::string text = RestoreJournal{{temp}}.ToText();
             text[20] = static_cast<char>(text[20] ^ 1);
             return text;
         }(),
         false},
        {"a record naming a relative path", RestoreJournal{{".win.ini.AbC123"}}.ToText(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.File("windows/.win.ini.AbC123", "left by a kill");
        t.File("program/run/restoring", c.text);
        EXPECT_EQ(store.Load().state, StoreState::Open);
        EXPECT_EQ(fs::exists(temp), !c.removesTemp);
        EXPECT_FALSE(fs::exists(journal));
        EXPECT_EQ(TempDir::Read(mine), "the user's");
        EXPECT_EQ(TempDir::Read(plain), "the user's file");
        EXPECT_TRUE(fs::is_symlink(t / "windows/.win.ini.Link00"));
        EXPECT_EQ(TempDir::Read(target), "private");
        EXPECT_EQ(TempDir::Read(twoNames), "two names");
    }
    // Removing the store takes the temporaries its record names with it.
    t.File("program/run/restoring", RestoreJournal{{temp}}.ToText());
    ASSERT_TRUE(store.Remove().ok());
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(fs::exists(program + "/run"));
}

// The real program killed while it writes the store, or after (SIGKILL from outside the
// process): a start that did not end leaves nothing to resume, one that ended survives.
TEST_F(RunStoreTest, AKillLeavesAStoreThatIsWholeOrNone) {
    TestRun r = Run({{"a.ini", "1"}, {"b.ini", "2"}, {"c.ini", "3"}});
    // Killed at a step of the child's start: at a copy, before the copies are synchronised,
    // or with half the manifest written.
    enum class At { Never, Copy, Sync, Manifest };
    auto inChild = [&](At at, int killAtCopy = 0) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(20);
            FaultyFiles childFiles;
            childFiles.compress = [&](const std::string&,
                                      int call) -> std::optional<CompressOutcome> {
                if (at == At::Copy && call == killAtCopy) ::raise(SIGKILL);
                return std::nullopt;
            };
            childFiles.sync = [&]() -> std::optional<FileOutcome> {
                if (at == At::Sync) ::raise(SIGKILL);
                return std::nullopt;
            };
            RunStore childStore(childFiles, program);
            if (at == At::Manifest) {
                // The manifest's pieces go to the host one by one; the kill comes after the first.
                childFiles.write = [&](const std::string& path) -> std::optional<FileOutcome> {
                    return childFiles.host.WriteStream(path,
                                                       [](ByteSink& out) {
                                                           out.Put("TOLMI-RUN 3\nstate open\n");
                                                           ::raise(SIGKILL);
                                                       },
                                                       {});
                };
            }
            childStore.Begin(r.run, r.start);
            // The files of the run go to the disk after the start has returned.
            if (at == At::Sync) childStore.Finish();
            ::raise(SIGKILL);  // the run is open when the program dies
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    };

    ASSERT_TRUE(inChild(At::Never));
    StoreLoad load = store.Load();
    EXPECT_EQ(load.state, StoreState::Open);
    EXPECT_TRUE(load.damagedCopies.empty());
    EXPECT_EQ(load.start.entries.size(), 3u);

    // Killed at the second copy of a new start: the last run went aside first.
    ASSERT_TRUE(inChild(At::Copy, 2));
    EXPECT_EQ(store.Load().state, StoreState::Incomplete);
    {
        // Removed by a copy that is gone again, as a start does, so that the next child may
        // own the store.
        RunStore remover(files, program);
        EXPECT_TRUE(remover.Remove().ok());
    }
    EXPECT_EQ(store.Load().state, StoreState::Empty);

    ASSERT_TRUE(inChild(At::Never));
    ASSERT_TRUE(inChild(At::Manifest));
    EXPECT_EQ(store.Load().state, StoreState::Incomplete);
    // Killed while its files are put on the disk: the start had returned, the run is whole.
    ASSERT_TRUE(inChild(At::Sync));
    load = store.Load();
    EXPECT_EQ(load.state, StoreState::Open);
    EXPECT_TRUE(load.damagedCopies.empty());
    EXPECT_EQ(load.start.entries.size(), 3u);
}

// The real start killed from outside at any moment: whatever it had written, the store is
// a whole run, every copy checking out, or nothing to resume.
TEST_F(RunStoreTest, AStartKilledAtAnyMomentIsWholeOrNone) {
    std::vector<std::pair<std::string, std::string>> contents;
    for (int i = 0; i < 200; ++i)
        contents.push_back({"f" + std::to_string(1000 + i) + ".ini", RandomBytes(i, 100 + i * 7)});
    TestRun r = Run(contents);
    auto startOnce = [&](int killAfterMicroseconds) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(20);
            HostCompressedFiles childFiles;
            RunStore childStore(childFiles, program);
            childStore.Begin(r.run, r.start);
            ::raise(SIGKILL);
        }
        if (killAfterMicroseconds >= 0) {
            ::usleep(static_cast<useconds_t>(killAfterMicroseconds));
            ::kill(pid, SIGKILL);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    };

    // How long a whole start takes here, to spread the kills over it.
    auto began = std::chrono::steady_clock::now();
    startOnce(-1);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - began)
                          .count();
    ASSERT_EQ(store.Load().state, StoreState::Open);
    for (int k = 0; k < 10; ++k) {
        startOnce(static_cast<int>(took * k / 8));
        StoreLoad load = store.Load();
        if (load.state == StoreState::Open) {
            EXPECT_TRUE(load.damagedCopies.empty()) << "kill " << k;
            EXPECT_EQ(load.start.entries.size(), contents.size());
            for (std::size_t i = 0; i < contents.size(); ++i)
                EXPECT_TRUE(store.Manifest().CopyOf(i).has()) << i;
        } else {
            EXPECT_TRUE(load.state == StoreState::Incomplete || load.state == StoreState::Empty)
                << static_cast<int>(load.state);
        }
    }
    // Whatever a kill left, the next start keeps its run whole.
    startOnce(-1);
    StoreLoad load = store.Load();
    EXPECT_EQ(load.state, StoreState::Open);
    EXPECT_TRUE(load.damagedCopies.empty());
}

}  // namespace
}  // namespace tolmi
