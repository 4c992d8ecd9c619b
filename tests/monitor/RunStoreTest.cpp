/*
 * Runs RunStore against real files in a temporary directory and checks what it leaves on disk,
 * what it holds in memory and what a later Load makes of it. The fixture writes the user's files
 * under "windows" and hands their snapshot to Begin, which stores numbered copies and a manifest
 * in "program/run". FaultyFiles sits between the store and the host, so a test can make a single
 * operation fail; other damage is done straight to the files. Several tests call Begin more than
 * once on one store, and hooks set for an earlier step stay in force for the later ones.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "monitor/RunStore.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "tests/RandomBytes.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::RandomBytes;
using testing::TempDir;
namespace fs = std::filesystem;

// The host service with hooks to make one operation fail, as a full disk or a file being
// written at that moment would.
class FaultyFiles final : public CompressedFiles {
  public:
    // Does the real work whenever no hook steps in, so the tests see true files and true errors.
    HostCompressedFiles host;
    // A hook that returns nullopt lets the call through to the host; an outcome is returned in its
    // place and the host is not asked, so nothing is read or written.
    std::function<std::optional<CompressOutcome>(const std::string& source, int call)> compress;
    std::function<std::optional<FileOutcome>(const std::string& path)> write;
    bool failMakeDirectory = false;
    int compressCalls = 0;

    CompressOutcome Compress(const std::string& source, const std::string& copy,
                             std::uint64_t maxBytes) override {
        // Counted before the hook is asked, so the first call has number 1. The count runs on over
        // all files and over repeated Begin calls.
        ++compressCalls;
        if (compress) {
            if (auto o = compress(source, compressCalls)) return *o;
        }
        return host.Compress(source, copy, maxBytes);
    }
    ReadOutcome Decompress(const std::string& copy, const std::optional<ContentFacts>& expected,
                           std::uint64_t maxBytes) override {
        return host.Decompress(copy, expected, maxBytes);
    }
    FileOutcome CheckCopy(const std::string& copy,
                          const std::optional<ContentFacts>& expected) override {
        return host.CheckCopy(copy, expected);
    }
    FileOutcome DecompressTo(const std::string& copy, const std::optional<ContentFacts>& expected,
                             const std::string& target, std::int64_t mtime,
                             std::int32_t mtimeNs) override {
        return host.DecompressTo(copy, expected, target, mtime, mtimeNs);
    }
    FileOutcome WriteFile(const std::string& path, std::string_view bytes) override {
        if (write) {
            if (auto o = write(path)) return *o;
        }
        return host.WriteFile(path, bytes);
    }
    ReadOutcome ReadFile(const std::string& path, std::uint64_t maxBytes, Links links) override {
        return host.ReadFile(path, maxBytes, links);
    }
    FactsOutcome Fingerprint(const std::string& path, Links links) override {
        return host.Fingerprint(path, links);
    }
    FileOutcome MakeDirectory(const std::string& path) override {
        if (failMakeDirectory) return {FileStatus::WriteFailed, "Read-only file system"};
        return host.MakeDirectory(path);
    }
    ListOutcome ListDirectory(const std::string& path) override { return host.ListDirectory(path); }
    FileOutcome RemoveFile(const std::string& path) override { return host.RemoveFile(path); }
    FileOutcome RemoveLink(const std::string& path) override { return host.RemoveLink(path); }
    FileOutcome RemoveDirectory(const std::string& path) override {
        return host.RemoveDirectory(path);
    }
};

CompressOutcome Outcome(FileStatus status, std::string detail = {}) {
    CompressOutcome o;
    o.status = status;
    o.detail = std::move(detail);
    return o;
}

// Sorted, because directory iteration promises no order. Dot files are listed too, which shows
// whether a leftover temporary file was cleared away. A directory that does not exist gives an
// empty list.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    if (!fs::exists(dir)) return names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Members are built in the order they are declared: the directories come first, then the file
// service, then the store that works through it. Hooks put into "files" later therefore act on a
// store that already exists.
class RunStoreTest : public ::testing::Test {
  protected:
    TempDir t;
    std::string windows = t.Dir("windows");
    std::string program = t.Dir("program");
    FaultyFiles files;
    RunStore store{files, program};

    // A run over files of the given names and contents, entries in snapshot order.
    RunManifest Run(const std::vector<std::pair<std::string, std::string>>& contents,
                    StoreLimits limits = {}) {
        RunManifest run;
        run.pattern = "c:\\windows\\*.ini";
        run.startTime = "07/14(Fri) 09:05";
        run.startSeconds = 805'680'300;
        run.backupStamps = {"", "", "95/07/14 09:00:00", ""};
        run.limits = limits;
        for (const auto& [name, bytes] : contents) {
            // The file is really written and its time read back from the host, so the snapshot
            // agrees with the disk until a test changes one of them.
            std::string host = t.File("windows/" + name, bytes);
            run.entries.push_back({name, host, *FileSystem::HostFileTime(host), 0});
        }
        // Sorts names in descending order. Indexes into entries, copies and notCopied follow this
        // order and not the one in which a test lists its files: {"a.ini", "b.ini"} gives b.ini
        // index 0.
        std::sort(run.entries.begin(), run.entries.end(),
                  [](const StoredEntry& a, const StoredEntry& b) { return a.name > b.name; });
        return run;
    }

    // One reason for each entry, in snapshot order, with None where a copy was stored.
    std::vector<NoCopyReason> Reasons() const {
        std::vector<NoCopyReason> out;
        for (const StoredCopy& c : store.Manifest().copies) out.push_back(c.missing);
        return out;
    }
};

// Follows a run through its normal life: begun, read back, loaded from disk, marked stopped and
// loaded again.
TEST_F(RunStoreTest, KeepsCopiesNamedByNumberAndReadsThemBack) {
    RunManifest run = Run({{"win.ini", "[windows]\r\nload=\r\n"},
                           {"system.ini", "[boot]\r\nshell=progman.exe\r\n"},
                           {"control.ini", ""}});
    StoreBegin begun = store.Begin(run);
    ASSERT_TRUE(begun.saved) << begun.failure.detail;
    EXPECT_TRUE(begun.notCopied.empty());
    EXPECT_EQ(store.Directory(), program + "/run");
    EXPECT_EQ(Names(program + "/run"),
              (std::vector<std::string>{"1.zst", "2.zst", "3.zst", "manifest"}));

    // In snapshot order: win.ini, system.ini, control.ini.
    const RunManifest& kept = store.Manifest();
    ASSERT_EQ(kept.copies.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // With nothing left out, the number of a copy is its entry's position plus one. Entry 0
        // has "1.zst".
        EXPECT_EQ(kept.copies[i].index, i + 1);
        EXPECT_FALSE(kept.copies[i].timeChanged);
        EXPECT_EQ(kept.copies[i].mtime, run.entries[i].mtime);
        // The limit of 1 << 20 bytes is far above these contents, so it plays no part here.
        ReadOutcome copy = store.ReadCopy(i, 1 << 20);
        ASSERT_TRUE(copy.ok());
        EXPECT_EQ(copy.bytes, TempDir::Read(run.entries[i].hostPath));
    }
    // The manifest names the files only in its entries; the copies know no names.
    std::string manifest = TempDir::Read(program + "/run/manifest");
    EXPECT_EQ(manifest.find("1.zst"), std::string::npos);

    StoreLoad load = store.Load();
    EXPECT_EQ(load.state, StoreState::Open);
    EXPECT_TRUE(load.damagedCopies.empty());
    EXPECT_EQ(store.Manifest(), kept);
    // "run" is the test's own object, so these lines compare what Load took from the manifest on
    // disk with what was handed to Begin.
    EXPECT_EQ(store.Manifest().entries, run.entries);
    EXPECT_EQ(store.Manifest().pattern, run.pattern);
    EXPECT_EQ(store.Manifest().backupStamps, run.backupStamps);

    // Only the state and the stop time are meant to move. The copies have to stay readable, since
    // they serve after the run is over as well.
    ASSERT_TRUE(store.MarkStopped("07/14(Fri) 10:30").ok());
    load = store.Load();
    EXPECT_EQ(load.state, StoreState::Stopped);
    EXPECT_EQ(store.Manifest().stopTime, "07/14(Fri) 10:30");
    EXPECT_TRUE(store.ReadCopy(0, 1 << 20).ok());
}

TEST_F(RunStoreTest, LimitsPerFileAndPerRun) {
    // Snapshot order is descending: f, e, d, c, b, a.
    StoreLimits limits{true, 100, 250};
    RunManifest run = Run({{"f.ini", std::string(90, 'f')},
                           {"e.ini", std::string(101, 'e')},  // over the per-file limit
                           {"d.ini", std::string(100, 'd')},  // exactly at it
                           {"c.ini", std::string(80, 'c')},   // 270 in all: past the run's limit
                           {"b.ini", std::string(10, 'b')},   // small, but after the limit
                           {"a.ini", ""}},
                          limits);
    StoreBegin begun = store.Begin(run);
    ASSERT_TRUE(begun.saved);
    EXPECT_EQ(Reasons(),
              (std::vector<NoCopyReason>{NoCopyReason::None, NoCopyReason::TooLarge,
                                         NoCopyReason::None, NoCopyReason::RunLimit,
                                         NoCopyReason::RunLimit, NoCopyReason::RunLimit}));
    // The size of a file that was too large is kept even without a copy.
    EXPECT_EQ(store.Manifest().copies[1].content.size, 101u);
    EXPECT_EQ(store.Manifest().copies[2].index, 2u);
    EXPECT_EQ(Names(program + "/run"), (std::vector<std::string>{"1.zst", "2.zst", "manifest"}));
    // The limits reached are part of the run.
    store.Load();
    EXPECT_EQ(Reasons()[3], NoCopyReason::RunLimit);
    EXPECT_EQ(store.Manifest().limits, limits);
    EXPECT_EQ(store.ReadCopy(3, 1 << 20).status, FileStatus::Missing);
}

TEST_F(RunStoreTest, SwitchedOffKeepsTheRunWithoutCopies) {
    // Both files are far below the limits of 100, so it is the switch alone that keeps them from
    // being copied.
    RunManifest run = Run({{"win.ini", "a"}, {"system.ini", "b"}}, {false, 100, 100});
    StoreBegin begun = store.Begin(run);
    ASSERT_TRUE(begun.saved);
    EXPECT_EQ(Reasons(),
              (std::vector<NoCopyReason>{NoCopyReason::SwitchedOff, NoCopyReason::SwitchedOff}));
    EXPECT_EQ(Names(program + "/run"), (std::vector<std::string>{"manifest"}));
    EXPECT_EQ(store.Load().state, StoreState::Open);
    EXPECT_EQ(store.Manifest().entries.size(), 2u);
}

TEST_F(RunStoreTest, FilesThatCannotBeReadAreNamedAndTheRestKept) {
    RunManifest run = Run({{"win.ini", "a"}, {"system.ini", "b"}, {"gone.ini", "c"}});
    // Snapshot order: win.ini, system.ini, gone.ini.
    fs::remove(run.entries[2].hostPath);
    // A directory now stands where system.ini was: the path exists but is no file to read.
    // Together with the deleted gone.ini this gives two ways to fail with the same reason,
    // Unreadable.
    fs::remove(run.entries[1].hostPath);
    fs::create_directory(run.entries[1].hostPath);
    StoreBegin begun = store.Begin(run);
    ASSERT_TRUE(begun.saved);
    // These are entry indexes, so a caller can look up the names in the manifest.
    EXPECT_EQ(begun.notCopied, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(Reasons(), (std::vector<NoCopyReason>{NoCopyReason::None, NoCopyReason::Unreadable,
                                                    NoCopyReason::Unreadable}));
    EXPECT_FALSE(store.Manifest().copies[2].problem.empty());
}

// The time of a file that changed between the snapshot and its copy is marked, and the copy
// holds what it was when copied.
TEST_F(RunStoreTest, TimeThatMovedBeforeTheCopyIsMarked) {
    RunManifest run = Run({{"win.ini", "new"}, {"system.ini", "same"}});
    // Moves the time in the snapshot and leaves the file alone, which looks to the store like a
    // file saved a minute after the snapshot. The copy then carries the file's own time, 60
    // seconds past the entry's.
    run.entries[0].mtime -= 60;
    store.Begin(run);
    EXPECT_TRUE(store.Manifest().copies[0].timeChanged);
    EXPECT_FALSE(store.Manifest().copies[1].timeChanged);
    EXPECT_EQ(store.Manifest().copies[0].mtime, run.entries[0].mtime + 60);
}

TEST_F(RunStoreTest, AFileBeingWrittenIsTriedAgainThenGivenUp) {
    RunManifest run = Run({{"win.ini", "a"}, {"system.ini", "b"}});
    // win.ini changes once while it is read, system.ini every time.
    files.compress = [](const std::string& source, int call) -> std::optional<CompressOutcome> {
        if (source.ends_with("win.ini") && call == 1) return Outcome(FileStatus::Changed);
        if (source.ends_with("system.ini")) return Outcome(FileStatus::Changed);
        return std::nullopt;
    };
    StoreBegin begun = store.Begin(run);
    // Two tries for each file: win.ini fails on call 1 and succeeds on call 2, system.ini fails on
    // calls 3 and 4 and is given up. The limit on tries keeps a file under constant change from
    // holding up the start.
    EXPECT_EQ(files.compressCalls, 4);
    EXPECT_EQ(Reasons(), (std::vector<NoCopyReason>{NoCopyReason::None, NoCopyReason::Unreadable}));
    EXPECT_EQ(begun.notCopied, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(store.ReadCopy(0, 10).ok());
}

TEST_F(RunStoreTest, AFullDiskIsReportedAndWhatWasWrittenStillServes) {
    RunManifest run = Run({{"win.ini", "a"}, {"system.ini", "b"}, {"control.ini", "c"}});
    files.compress = [](const std::string& source, int) -> std::optional<CompressOutcome> {
        if (source.ends_with("system.ini"))
            return Outcome(FileStatus::WriteFailed, "No space left");
        return std::nullopt;
    };
    StoreBegin begun = store.Begin(run);
    ASSERT_TRUE(begun.saved);
    // A copy that could not be written is NotSaved, whereas a source that could not be read is
    // Unreadable. The failure ends neither the run nor the copying: control.ini is still stored,
    // and takes number 2 because the failed copy used none.
    EXPECT_EQ(Reasons(), (std::vector<NoCopyReason>{NoCopyReason::None, NoCopyReason::NotSaved,
                                                    NoCopyReason::None}));
    EXPECT_EQ(store.Manifest().copies[1].problem, "No space left");
    EXPECT_EQ(store.Manifest().copies[2].index, 2u);

    // The manifest itself cannot be written: the run stays in hand, but does not survive.
    files.write = [](const std::string&) -> std::optional<FileOutcome> {
        return FileOutcome{FileStatus::WriteFailed, "No space left"};
    };
    begun = store.Begin(run);
    EXPECT_FALSE(begun.saved);
    EXPECT_EQ(begun.failure.status, FileStatus::WriteFailed);
    // The copies are on disk and the run is in memory, so it can still be used by this process. A
    // Load finds copies without a manifest and reports Incomplete. It would find the manifest of
    // the first Begin if that had not been removed before the copying.
    EXPECT_TRUE(store.HasRun());
    EXPECT_TRUE(store.ReadCopy(0, 10).ok());
    EXPECT_EQ(store.Load().state, StoreState::Incomplete);

    // No directory at all.
    files.failMakeDirectory = true;
    begun = store.Begin(run);
    EXPECT_FALSE(begun.saved);
    // Without a directory no file can be copied, so every entry gets the same reason and the text
    // of the one failure.
    EXPECT_EQ(Reasons(), std::vector<NoCopyReason>(3, NoCopyReason::NotSaved));
    EXPECT_EQ(store.Manifest().copies[0].problem, "Read-only file system");
}

TEST_F(RunStoreTest, ANewRunReplacesTheLastAndLeavesForeignFiles) {
    store.Begin(Run({{"a.ini", "1"}, {"b.ini", "2"}, {"c.ini", "3"}}));
    t.File("program/run/notes.txt", "mine");
    t.File("program/run/.manifest.AbCdEf", "left by a kill");
    // One file in place of three: "2.zst" and "3.zst" of the last run have to go, as has the
    // leftover temporary manifest. The notes do not fit the store's own names and stay.
    store.Begin(Run({{"win.ini", "w"}}));
    EXPECT_EQ(Names(program + "/run"),
              (std::vector<std::string>{"1.zst", "manifest", "notes.txt"}));
    EXPECT_EQ(store.Load().state, StoreState::Open);
    EXPECT_EQ(store.Manifest().entries.size(), 1u);

    // Succeeds though the directory remains, because the notes are still in it. Once they are
    // gone, the next Remove takes the directory as well.
    EXPECT_TRUE(store.Remove().ok());
    EXPECT_FALSE(store.HasRun());
    EXPECT_EQ(Names(program + "/run"), (std::vector<std::string>{"notes.txt"}));
    fs::remove(program + "/run/notes.txt");
    store.Begin(Run({{"win.ini", "w"}}));
    EXPECT_TRUE(store.Remove().ok());
    EXPECT_FALSE(fs::exists(program + "/run"));
    EXPECT_EQ(store.Load().state, StoreState::Empty);
    // Removing what is not there counts as success, so callers need not ask first.
    EXPECT_TRUE(store.Remove().ok());
}

TEST_F(RunStoreTest, DamageIsFoundAndNeverUsed) {
    RunManifest run = Run({{"win.ini", "[windows]\r\n"}, {"system.ini", "[boot]\r\n"}});
    ASSERT_TRUE(store.Begin(run).saved);
    const std::string manifest = TempDir::Read(program + "/run/manifest");

    // A damaged copy: the run is still whole, the copy is named and refused.
    const std::string copy2 = TempDir::Read(program + "/run/2.zst");
    // Takes the last three bytes off the second copy. The manifest is untouched and still passes,
    // so the run loads as Open and only this copy is reported, by its entry index 1.
    t.File("program/run/2.zst", copy2.substr(0, copy2.size() - 3));
    StoreLoad load = store.Load();
    EXPECT_EQ(load.state, StoreState::Open);
    EXPECT_EQ(load.damagedCopies, (std::vector<std::size_t>{1}));
    EXPECT_EQ(store.ReadCopy(1, 1 << 20).status, FileStatus::Damaged);
    std::string current = t.File("windows/system.ini", "changed");
    // The copy has to prove whole before the target is touched; otherwise a failed restore would
    // cost the user the current system.ini.
    EXPECT_EQ(store.Restore(1).status, FileStatus::Damaged);
    EXPECT_EQ(TempDir::Read(current), "changed");

    // A copy swapped for a link to a file outside the store.
    std::string outside = t / "outside.zst";
    // The file behind the link is an exact duplicate of a good copy, so a check of the content
    // would pass. It is refused for being a link, with NotOrdinary instead of Damaged.
    fs::copy_file(program + "/run/1.zst", outside);
    fs::remove(program + "/run/1.zst");
    fs::create_symlink(outside, program + "/run/1.zst");
    load = store.Load();
    EXPECT_EQ(load.damagedCopies, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(store.ReadCopy(0, 1 << 20).status, FileStatus::NotOrdinary);

    // A manifest cut short, or changed.
    t.File("program/run/manifest", manifest.substr(0, manifest.size() / 2));
    load = store.Load();
    EXPECT_EQ(load.state, StoreState::Damaged);
    EXPECT_EQ(load.problem, ManifestProblem::Truncated);
    // The run loaded before is dropped along with the bad manifest. Asking for a copy then gives
    // Missing, not content from a run the disk no longer vouches for.
    EXPECT_FALSE(store.HasRun());
    EXPECT_EQ(store.ReadCopy(0, 1 << 20).status, FileStatus::Missing);
    std::string edited = manifest;
    // One letter changes case, so length, layout and checksum line stay as they were and the
    // checksum alone gives the edit away.
    edited[manifest.find("win.ini")] = 'W';
    t.File("program/run/manifest", edited);
    EXPECT_EQ(store.Load().problem, ManifestProblem::ChecksumWrong);

    // Removing a damaged store removes its files, the linked copy's target stays.
    EXPECT_TRUE(store.Remove().ok());
    EXPECT_FALSE(fs::exists(program + "/run"));
    EXPECT_TRUE(fs::exists(outside));
}

// Sets a link where the store's directory belongs, leading to files that bear the store's own
// names. Following it would make Remove or Begin delete files elsewhere; both may take away the
// link itself and nothing behind it.
TEST_F(RunStoreTest, StoreDirectoryThatIsALinkIsNeverFollowed) {
    std::string elsewhere = t.Dir("elsewhere");
    t.File("elsewhere/manifest", "not ours");
    t.File("elsewhere/1.zst", "not ours");
    fs::create_directory_symlink(elsewhere, program + "/run");

    StoreLoad load = store.Load();
    EXPECT_EQ(load.state, StoreState::Damaged);
    EXPECT_EQ(load.failure.status, FileStatus::NotOrdinary);
    EXPECT_TRUE(store.Remove().ok());
    // fs::exists follows links and says false for one whose target is gone, so the link itself is
    // asked about too.
    EXPECT_FALSE(fs::exists(program + "/run") || fs::is_symlink(program + "/run"));
    EXPECT_EQ(Names(elsewhere), (std::vector<std::string>{"1.zst", "manifest"}));

    // A new run makes its own directory in the link's place.
    fs::create_directory_symlink(elsewhere, program + "/run");
    EXPECT_TRUE(store.Begin(Run({{"win.ini", "w"}})).saved);
    EXPECT_FALSE(fs::is_symlink(program + "/run"));
    EXPECT_EQ(Names(elsewhere), (std::vector<std::string>{"1.zst", "manifest"}));
}

// A file of the user's where the store's directory belongs is theirs: it is never removed
// to make room, and the run goes on without copies.
TEST_F(RunStoreTest, AFileInTheStoresPlaceIsLeftAlone) {
    t.File("program/run", "the user's own notes");
    StoreBegin begun = store.Begin(Run({{"win.ini", "w"}}));
    EXPECT_FALSE(begun.saved);
    EXPECT_EQ(begun.failure.status, FileStatus::NotOrdinary);
    EXPECT_EQ(TempDir::Read(program + "/run"), "the user's own notes");
    EXPECT_EQ(store.Load().state, StoreState::Damaged);
    // Unlike a link, which is removed, an ordinary file makes Remove refuse. Its text is compared
    // again after each group of calls, as Begin, Load and Remove could each harm it.
    EXPECT_EQ(store.Remove().status, FileStatus::NotOrdinary);
    EXPECT_EQ(TempDir::Read(program + "/run"), "the user's own notes");
}

TEST_F(RunStoreTest, RestorePutsBackContentAndTime) {
    RunManifest run =
        Run({{"win.ini", "[windows]\r\nload=\r\n"}, {"system.ini", "big"}}, {true, 100, 1000});
    // Set before Begin, since the copy records the time the file has when it is copied. The entry
    // gets the same value, so snapshot and file agree.
    TempDir::SetTime(run.entries[0].hostPath, 805'680'000);
    run.entries[0].mtime = 805'680'000;
    store.Begin(run);
    std::string win = t.File("windows/win.ini", "[windows]\r\nload=setup.exe\r\n");
    // 10'000 seconds later than the snapshot, so a restore that puts back the content and forgets
    // the time is noticed.
    TempDir::SetTime(win, 805'690'000);

    ASSERT_TRUE(store.Restore(0).ok());
    EXPECT_EQ(TempDir::Read(win), "[windows]\r\nload=\r\n");
    EXPECT_EQ(FileSystem::HostFileTime(win), 805'680'000);
    // A deleted file comes back the same way.
    fs::remove(win);
    ASSERT_TRUE(store.Restore(0).ok());
    EXPECT_EQ(TempDir::Read(win), "[windows]\r\nload=\r\n");
}

// The real program killed while it writes the store, or after (SIGKILL from outside the
// process): a start that did not end leaves nothing to resume, one that ended survives.
TEST_F(RunStoreTest, AKillLeavesAStoreThatIsWholeOrNone) {
    // The store in the test process takes no part in the writing. It learns what the child left
    // only through Load, just as a program started afresh would.
    RunManifest run = Run({{"a.ini", "1"}, {"b.ini", "2"}, {"c.ini", "3"}});
    auto inChild = [&](int killAtCopy) {
        // The child ends by SIGKILL on every path, which runs no destructors and no cleanup, and
        // it never gets back into the test runner. Should it hang, the alarm ends it after 20
        // seconds with another signal; inChild then returns false and the test fails instead of
        // waiting forever.
        pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(20);
            FaultyFiles childFiles;
            childFiles.compress = [killAtCopy](const std::string&,
                                               int call) -> std::optional<CompressOutcome> {
                // Calls are counted from 1, so 0 matches none and lets Begin finish before the
                // child dies. With 2 the child dies after one copy was written and before the
                // second.
                if (call == killAtCopy) ::raise(SIGKILL);
                return std::nullopt;
            };
            RunStore childStore(childFiles, program);
            childStore.Begin(run);
            ::raise(SIGKILL);  // the run is open when the program dies
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // True only for a death by SIGKILL, so a normal exit or a crash of another kind does not
        // pass for the planned one.
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    };

    ASSERT_TRUE(inChild(0));
    EXPECT_EQ(store.Load().state, StoreState::Open);
    EXPECT_EQ(store.Manifest().entries, run.entries);

    // Killed at the second copy of a new start: the last run's manifest went first.
    ASSERT_TRUE(inChild(2));
    // The earlier run had a valid manifest in this directory. Were it still there, Load would pair
    // the old entries with a mix of old and new copies; as it went first, the state is Incomplete
    // and there is nothing to resume.
    EXPECT_EQ(store.Load().state, StoreState::Incomplete);
    EXPECT_TRUE(store.Remove().ok());
    EXPECT_EQ(store.Load().state, StoreState::Empty);
}

}  // namespace
}  // namespace tolmi
