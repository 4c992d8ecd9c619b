#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/ContentHash.h"
#include "platform/HostCompressedFiles.h"
#include "tests/FileSizeLimit.h"
#include "tests/InChild.h"
#include "tests/RandomBytes.h"
#include "tests/TempDir.h"
#include "tests/ZstdFrames.h"

namespace tolmi {
namespace {

using testing::FileSizeLimit;
using testing::InChild;
using testing::RandomBytes;
using testing::TempDir;
namespace fs = std::filesystem;

// Text that compresses well, with random bytes in the middle so it is not trivial.
std::string Content() {
    std::string s;
    for (int i = 0; i < 4000; ++i) s += "[Section" + std::to_string(i % 37) + "]\r\nkey=value\r\n";
    return s + RandomBytes(7, 50'000) + s;
}

// Names in a directory that a store write left behind under a temporary name.
std::vector<std::string> Leftovers(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.front() == '.') names.push_back(name);
    }
    return names;
}

// Puts a copy back as the run store does: under a fresh hidden name beside the file first.
FileOutcome RestoreTo(CompressedFiles& files, const CopyAt& copy,
                      const std::optional<ContentFacts>& expected, const std::string& target,
                      std::int64_t mtime, std::int32_t mtimeNs, FileMode mode = {}) {
    return files.DecompressTo(copy, expected, target, files.TemporaryBeside(target),
                              {mtime, mtimeNs, mode});
}

struct timespec MtimeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mtim;
}

class CompressedFilesTest : public ::testing::Test {
  protected:
    TempDir t;
    HostCompressedFiles files;
    std::string store = t.Dir("run");
};

TEST_F(CompressedFilesTest, CopyComesBackWhole) {
    const std::string content = Content();
    std::string source = t.File("win.ini", content);
    struct timespec when {
        1'000'000'000, 123'456'789
    };
    struct timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    CompressOutcome kept = files.Compress(source, store + "/1.zst", 1 << 20);
    ASSERT_TRUE(kept.ok()) << kept.detail;
    EXPECT_EQ(kept.content.size, content.size());
    EXPECT_EQ(kept.content.hash, ContentHash::Of(content));
    EXPECT_EQ(kept.mtime, 1'000'000'000);
    EXPECT_EQ(kept.mtimeNs, 123'456'789);

    // A zstd frame, and a small one for text.
    std::string frame = TempDir::Read(store + "/1.zst");
    EXPECT_EQ(frame.substr(0, 4), "\x28\xB5\x2F\xFD");
    EXPECT_LT(frame.size(), content.size() / 2);
    EXPECT_TRUE(Leftovers(store).empty());

    ReadOutcome back = files.Decompress(store + "/1.zst", kept.content, 1 << 20);
    ASSERT_TRUE(back.ok()) << back.detail;
    EXPECT_EQ(back.bytes, content);
    // The frame as it lies on the disk is known too, to check it without decoding it.
    EXPECT_EQ(kept.frame, (ContentFacts{frame.size(), ContentHash::Of(frame)}));
    EXPECT_TRUE(files.CheckCopy(store + "/1.zst", kept.frame).ok());
    // The frame checks itself when no facts are at hand.
    EXPECT_EQ(files.Decompress(store + "/1.zst", std::nullopt, 1 << 20).bytes, content);

    FactsOutcome facts = files.Fingerprint(source, Links::Follow);
    ASSERT_TRUE(facts.ok());
    EXPECT_EQ(facts.content, kept.content);
}

TEST_F(CompressedFilesTest, EmptyFileIsACopyToo) {
    std::string source = t.File("empty.ini", "");
    CompressOutcome kept = files.Compress(source, store + "/1.zst", 10);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept.content.size, 0u);
    ReadOutcome back = files.Decompress(store + "/1.zst", kept.content, 10);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.bytes, "");
}

TEST_F(CompressedFilesTest, FileOverTheLimitLeavesNoCopy) {
    std::string source = t.File("big.ini", std::string(1001, 'x'));
    std::string old = t.File("run/1.zst", "previous");
    CompressOutcome kept = files.Compress(source, old, 1000);
    EXPECT_EQ(kept.status, FileStatus::TooLarge);
    EXPECT_EQ(kept.content.size, 1001u);
    EXPECT_EQ(TempDir::Read(old), "previous");
    EXPECT_TRUE(Leftovers(store).empty());
    // Exactly at the limit is within it.
    EXPECT_TRUE(files.Compress(source, store + "/2.zst", 1001).ok());
}

TEST_F(CompressedFilesTest, WhatIsNoOrdinaryFileIsRefused) {
    t.Dir("dir");
    ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(files.Compress(t / "missing", store + "/1.zst", 100).status, FileStatus::Missing);
    EXPECT_EQ(files.Compress(t / "dir", store + "/1.zst", 100).status, FileStatus::NotOrdinary);
    // A FIFO is refused at once instead of waited on.
    EXPECT_EQ(InChild([&] {
                  return files.Compress(t / "fifo", store + "/1.zst", 100).status ==
                                 FileStatus::NotOrdinary
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_FALSE(fs::exists(store + "/1.zst"));
}

// Every way a copy can be damaged is reported as such, and no byte of it is handed out.
TEST_F(CompressedFilesTest, DamagedCopyIsNeverRead) {
    const std::string content = Content();
    std::string source = t.File("win.ini", content);
    CompressOutcome kept = files.Compress(source, store + "/1.zst", 1 << 20);
    ASSERT_TRUE(kept.ok());
    const std::string frame = TempDir::Read(store + "/1.zst");

    std::string other = t.File("other.ini", "other content");
    ASSERT_TRUE(files.Compress(other, store + "/other.zst", 100).ok());
    const std::string otherFrame = TempDir::Read(store + "/other.zst");

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"not a frame", "plain text, no zstd here"},
        {"header only", frame.substr(0, 6)},
        {"cut in the middle", frame.substr(0, frame.size() / 2)},
        {"last byte missing", frame.substr(0, frame.size() - 1)},
        {"bytes after the frame", frame + "x"},
        {"two frames", frame + frame},
        {"another file's copy", otherFrame},
    };
    for (std::size_t at : {std::size_t{5}, frame.size() / 3, frame.size() - 2}) {
        std::string flipped = frame;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x10);
        cases.push_back({"one byte changed", flipped});
    }

    std::string target = t.File("target.ini", "now");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.File("run/1.zst", c.bytes);
        ReadOutcome back = files.Decompress(store + "/1.zst", kept.content, 1 << 20);
        EXPECT_EQ(back.status, FileStatus::Damaged);
        EXPECT_TRUE(back.bytes.empty());
        EXPECT_EQ(files.CheckCopy(store + "/1.zst", kept.frame).status, FileStatus::Damaged);
        EXPECT_EQ(RestoreTo(files, store + "/1.zst", kept.content, target, 5, 0).status,
                  FileStatus::Damaged);
        EXPECT_EQ(TempDir::Read(target), "now");
        EXPECT_TRUE(Leftovers(t.path()).empty());
    }
}

// Crafted copies that would decode to far more than their record (a few kilobytes standing
// for gigabytes) are refused by their header, or as soon as they give more than they
// declare: nothing past the recorded size is decoded, held or written, so neither the memory
// nor the user's disk fills up before the copy is refused. Each is restored in a process
// that can write no file past the recorded size.
TEST_F(CompressedFilesTest, ACopyIsNeverDecodedPastItsRecordedSize) {
    namespace frames = testing::zstd_frames;
    constexpr std::uint64_t k2GiB = 2ull << 30;
    const std::string content(1 << 20, 'x');
    std::string source = t.File("win.ini", content);
    CompressOutcome kept = files.Compress(source, store + "/1.zst", 1 << 20);
    ASSERT_TRUE(kept.ok());
    constexpr std::uint64_t kMost = 4 << 20;

    struct Case {
        const char* what;
        std::string frame;
        FileStatus withoutRecord;  // read back with the limit alone
    };
    const Case cases[] = {
        {"declares 2 GiB", frames::Runs(k2GiB, k2GiB), FileStatus::TooLarge},
        {"declares the recorded size, runs on to 2 GiB", frames::Runs(content.size(), k2GiB),
         FileStatus::Damaged},
        {"declares 2 GiB, holds the content", frames::Stored(content, k2GiB), FileStatus::TooLarge},
        {"declares no size", frames::Stored(content, std::nullopt, false), FileStatus::Damaged},
        {"longer than any frame of its size", frames::Stored(content, std::nullopt, true, 300'000),
         FileStatus::Damaged},
    };
    std::string target = t.File("target.ini", "now");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.frame.size(), 2u << 20);
        t.File("run/1.zst", c.frame);
        EXPECT_EQ(files.CheckCopy(store + "/1.zst", kept.frame).status, FileStatus::Damaged);
        ReadOutcome back = files.Decompress(store + "/1.zst", kept.content, kMost);
        EXPECT_EQ(back.status, FileStatus::Damaged);
        EXPECT_TRUE(back.bytes.empty());
        EXPECT_EQ(files.Decompress(store + "/1.zst", std::nullopt, kMost).status, c.withoutRecord);
        int rc = InChild([&] {
            FileSizeLimit limit(content.size());
            HostCompressedFiles child;
            return static_cast<int>(
                RestoreTo(child, store + "/1.zst", kept.content, target, 5, 0).status);
        });
        EXPECT_EQ(rc, static_cast<int>(FileStatus::Damaged));
        EXPECT_EQ(TempDir::Read(target), "now");
        EXPECT_TRUE(Leftovers(t.path()).empty());
    }

    // The same content in other bytes decodes whole; only the check of the frame as it was
    // written tells it from the copy.
    t.File("run/1.zst", frames::Stored(content));
    EXPECT_EQ(files.Decompress(store + "/1.zst", kept.content, kMost).bytes, content);
    EXPECT_EQ(files.CheckCopy(store + "/1.zst", kept.frame).status, FileStatus::Damaged);
}

TEST_F(CompressedFilesTest, ReadingStopsAtTheLimit) {
    std::string source = t.File("win.ini", std::string(5000, 'a'));
    CompressOutcome kept = files.Compress(source, store + "/1.zst", 10'000);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(files.Decompress(store + "/1.zst", kept.content, 4999).status, FileStatus::TooLarge);
    EXPECT_EQ(files.ReadFile(source, 4999, Links::Follow).status, FileStatus::TooLarge);
    EXPECT_EQ(files.ReadFile(source, 5000, Links::Follow).bytes.size(), 5000u);
}

// The store's own files are never links, so nothing read from the store leads outside it.
TEST_F(CompressedFilesTest, LinksInTheStoreAreRefused) {
    std::string outside = t.File("outside.ini", "secret");
    ASSERT_TRUE(files.Compress(outside, t / "outside.zst", 100).ok());
    fs::create_symlink(t / "outside.zst", store + "/1.zst");
    fs::create_symlink(outside, store + "/manifest");

    EXPECT_EQ(files.Decompress(store + "/1.zst", std::nullopt, 100).status,
              FileStatus::NotOrdinary);
    EXPECT_EQ(files.CheckCopy(store + "/1.zst", ContentFacts{}).status, FileStatus::NotOrdinary);
    EXPECT_EQ(files.ReadFile(store + "/manifest", 100, Links::Refuse).status,
              FileStatus::NotOrdinary);
    // The user's files may be links to ordinary files.
    EXPECT_EQ(files.ReadFile(store + "/manifest", 100, Links::Follow).bytes, "secret");

    // Removing a link removes the link alone.
    EXPECT_TRUE(files.RemoveFile(store + "/manifest").ok());
    EXPECT_EQ(TempDir::Read(outside), "secret");
}

TEST_F(CompressedFilesTest, DirectoryOperations) {
    std::string dir = t / "new";
    EXPECT_EQ(files.ListDirectory(dir).status, FileStatus::Missing);
    EXPECT_TRUE(files.MakeDirectory(dir).ok());
    EXPECT_TRUE(files.MakeDirectory(dir).ok());
    t.File("new/a", "");
    t.File("new/.b", "");
    ListOutcome list = files.ListDirectory(dir);
    ASSERT_TRUE(list.ok());
    std::sort(list.names.begin(), list.names.end());
    EXPECT_EQ(list.names, (std::vector<std::string>{".b", "a"}));
    EXPECT_FALSE(files.RemoveDirectory(dir).ok());  // not empty

    // Something else in the directory's place is never taken for it.
    std::string elsewhere = t.Dir("elsewhere");
    fs::create_symlink(elsewhere, t / "link");
    t.File("file", "");
    EXPECT_EQ(files.MakeDirectory(t / "link").status, FileStatus::NotOrdinary);
    EXPECT_EQ(files.MakeDirectory(t / "file").status, FileStatus::NotOrdinary);
    EXPECT_EQ(files.ListDirectory(t / "link").status, FileStatus::NotOrdinary);
    EXPECT_EQ(files.ListDirectory(t / "file").status, FileStatus::NotOrdinary);
}

TEST_F(CompressedFilesTest, RestoreGivesBackContentAndTime) {
    const std::string content = Content();
    std::string file = t.File("win.ini", content);
    CompressOutcome kept = files.Compress(file, store + "/1.zst", 1 << 20);
    ASSERT_TRUE(kept.ok());
    EXPECT_TRUE(kept.mode.known());

    // An installer rewrote it and made it read-only; without a recorded mode the restore
    // keeps the permissions.
    t.File("win.ini", "rewritten");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    FileOutcome restored = RestoreTo(files, store + "/1.zst", kept.content, file, 1'000, 42);
    ASSERT_TRUE(restored.ok()) << restored.detail;
    EXPECT_EQ(TempDir::Read(file), content);
    EXPECT_EQ(MtimeOf(file).tv_sec, 1'000);
    EXPECT_EQ(MtimeOf(file).tv_nsec, 42);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0444));

    // A deleted file comes back.
    fs::remove(file);
    ASSERT_TRUE(RestoreTo(files, store + "/1.zst", kept.content, file, 2'000, 0).ok());
    EXPECT_EQ(TempDir::Read(file), content);
    EXPECT_EQ(MtimeOf(file).tv_sec, 2'000);
    EXPECT_TRUE(Leftovers(t.path()).empty());
}

// The name is replaced in its directory and nothing is written through a link: a link,
// a directory or a FIFO in the file's place stays as it is, and so does what a link names.
TEST_F(CompressedFilesTest, ARestoreNeverWritesThroughALink) {
    std::string file = t.File("win.ini", "start");
    CompressOutcome kept = files.Compress(file, store + "/1.zst", 1 << 20);
    ASSERT_TRUE(kept.ok());
    fs::remove(file);
    const std::string secret = t.File("home/.bashrc", "private");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);

    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a link to a private file", [&] { fs::create_symlink(secret, file); }},
        {"a dangling link", [&] { fs::create_symlink(t / "nowhere", file); }},
        {"a link to a directory", [&] { fs::create_symlink(t.Dir("home"), file); }},
        {"a directory", [&] { fs::create_directory(file); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const auto type = fs::symlink_status(file).type();
        EXPECT_EQ(
            RestoreTo(files, store + "/1.zst", kept.content, file, 3'000, 0, kept.mode).status,
            FileStatus::NotOrdinary);
        EXPECT_EQ(fs::symlink_status(file).type(), type);
        EXPECT_EQ(TempDir::Read(secret), "private");
        EXPECT_EQ(fs::status(secret).permissions() & fs::perms::all, fs::perms(0600));
        EXPECT_TRUE(Leftovers(t.path()).empty());
        fs::remove(file);
    }

    // A temporary name that exists is never taken over.
    const std::string taken = t.File(".win.ini.AbCdEf", "someone's");
    EXPECT_EQ(
        files.DecompressTo(store + "/1.zst", kept.content, file, taken, {3'000, 0, {}}).status,
        FileStatus::WriteFailed);
    EXPECT_EQ(TempDir::Read(taken), "someone's");
    EXPECT_FALSE(fs::exists(file));
}

// The recorded mode comes back, for a deleted file and over a file whose mode changed; as
// root, the recorded owner too.
TEST_F(CompressedFilesTest, ARestoreGivesBackTheRecordedModeAndOwner) {
    std::string file = t.File("private.ini", "secret");
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), 4321, 8765), 0);
    }
    CompressOutcome kept = files.Compress(file, store + "/1.zst", 1 << 20);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept.mode.mode & 07777, 0600u);

    for (bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "rewritten");
        if (deleted) {
            fs::remove(file);
        } else {
            t.File("private.ini", "rewritten");
            ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        }
        ASSERT_TRUE(
            RestoreTo(files, store + "/1.zst", kept.content, file, 1'000, 0, kept.mode).ok());
        struct stat st;
        ASSERT_EQ(::lstat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        if (root) {
            EXPECT_EQ(st.st_uid, 4321u);
            EXPECT_EQ(st.st_gid, 8765u);
        } else {
            EXPECT_EQ(st.st_uid, ::geteuid());
        }
    }
}

// A disk that fills up while a file is written (a file size limit in a child process):
// the file keeps its previous content and no temporary file is left.
TEST_F(CompressedFilesTest, FullDiskLeavesThePreviousFile) {
    const std::string content = RandomBytes(3, 200'000);  // does not compress
    std::string source = t.File("win.ini", content);
    std::string copy = t.File("run/1.zst", "previous copy");
    std::string manifest = t.File("run/manifest", "previous manifest");
    std::string target = t.File("target.ini", "current");
    ASSERT_TRUE(files.Compress(source, store + "/2.zst", 1 << 20).ok());

    int rc = InChild([&] {
        FileSizeLimit full(4096);
        HostCompressedFiles child;
        if (child.Compress(source, copy, 1 << 20).status != FileStatus::WriteFailed) return 1;
        // A new copy cut short by the full disk is not left half written.
        if (child.Compress(source, store + "/3.zst", 1 << 20).status != FileStatus::WriteFailed)
            return 4;
        if (fs::exists(store + "/3.zst")) return 5;
        if (child.WriteFile(manifest, std::string(10'000, 'm')).status != FileStatus::WriteFailed)
            return 2;
        if (RestoreTo(child, store + "/2.zst", std::nullopt, target, 0, 0).status !=
            FileStatus::WriteFailed)
            return 3;
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(TempDir::Read(copy), "previous copy");
    EXPECT_EQ(TempDir::Read(manifest), "previous manifest");
    EXPECT_EQ(TempDir::Read(target), "current");
    EXPECT_TRUE(Leftovers(store).empty());
    EXPECT_TRUE(Leftovers(t.path()).empty());
}

// A copy goes under a new name only: one already there is never written over, a link in its
// place never followed.
TEST_F(CompressedFilesTest, ACopyNeverReplacesAFile) {
    std::string source = t.File("win.ini", "[windows]\r\n");
    std::string old = t.File("run/1.zst", "previous");
    std::string outside = t.File("outside", "keep");
    fs::create_symlink(outside, store + "/2.zst");
    EXPECT_EQ(files.Compress(source, old, 100).status, FileStatus::WriteFailed);
    EXPECT_EQ(files.Compress(source, store + "/2.zst", 100).status, FileStatus::WriteFailed);
    EXPECT_EQ(TempDir::Read(old), "previous");
    EXPECT_EQ(TempDir::Read(outside), "keep");
    EXPECT_TRUE(fs::is_symlink(store + "/2.zst"));

    // Many copies, then each put on the disk by itself; one gone by then is passed over.
    std::vector<std::string> copies;
    CompressOutcome last;
    for (int i = 3; i < 50; ++i) {
        copies.push_back(store + "/" + std::to_string(i) + ".zst");
        last = files.Compress(source, copies.back(), 100);
        ASSERT_TRUE(last.ok());
    }
    EXPECT_TRUE(files.MakeDurable(copies, {store, t.path()}).ok());
    EXPECT_TRUE(files.MakeDurable({t / "missing"}, {t / "missing"}).ok());
    EXPECT_EQ(files.MakeDurable({outside + "/x"}, {}).status, FileStatus::NotOrdinary);
    EXPECT_TRUE(files.CheckCopy(store + "/49.zst", last.frame).ok());
}

// A pack holds its copies one after another, each read back by its stretch alone, and a
// stretch that is not exactly one frame is damaged.
TEST_F(CompressedFilesTest, APackHoldsEachCopyInItsOwnStretch) {
    const std::string pack = store + "/copies";
    const std::vector<std::string> contents = {Content(), "", "[boot]\r\nshell=progman.exe\r\n",
                                               RandomBytes(3, 70'000)};
    ASSERT_TRUE(files.BeginPack(pack).ok());
    EXPECT_EQ(files.BeginPack(pack).status, FileStatus::WriteFailed) << "a new name only";
    ASSERT_TRUE(files.BeginPack(pack + "2").ok());
    ASSERT_TRUE(files.EndPack().ok());
    fs::remove(pack);
    ASSERT_TRUE(files.BeginPack(pack).ok());
    std::vector<CompressOutcome> kept;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const std::string source = t.File("f" + std::to_string(i), contents[i]);
        // Failures in between leave nothing of themselves in the pack.
        EXPECT_EQ(files.AddToPack(t / "missing", 1 << 20).status, FileStatus::Missing);
        if (!contents[i].empty()) {
            EXPECT_EQ(files.AddToPack(source, contents[i].size() - 1).status, FileStatus::TooLarge);
        }
        kept.push_back(files.AddToPack(source, 1 << 20));
        ASSERT_TRUE(kept.back().ok()) << i;
        if (i > 0) {
            EXPECT_EQ(kept[i].offset, kept[i - 1].offset + kept[i - 1].length);
        }
    }
    ASSERT_TRUE(files.EndPack().ok());
    EXPECT_EQ(files.AddToPack(t / "f0", 1 << 20).status, FileStatus::WriteFailed) << "closed";
    EXPECT_EQ(fs::file_size(pack), kept.back().offset + kept.back().length);

    for (std::size_t i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE(i);
        const CopyAt at(pack, kept[i].offset, kept[i].length);
        EXPECT_EQ(files.Decompress(at, kept[i].content, 1 << 20).bytes, contents[i]);
        EXPECT_TRUE(files.CheckCopy(at, kept[i].frame).ok());
        EXPECT_EQ(kept[i].frame.size, kept[i].length);
        // Every wrong stretch: one byte short or long at either end, two frames, past the end.
        const CopyAt wrong[] = {
            CopyAt(pack, kept[i].offset, kept[i].length - 1),
            CopyAt(pack, kept[i].offset + 1, kept[i].length - 1),
            CopyAt(pack, kept[i].offset, kept[i].length + 1),
            CopyAt(pack, kept[0].offset, kept[1].offset + kept[1].length),
            CopyAt(pack, kept.back().offset + kept.back().length, 1),
            CopyAt(pack, kept[i].offset, UINT64_MAX),
        };
        for (const CopyAt& w : wrong) {
            if (w.length == at.length && w.offset == at.offset) continue;
            EXPECT_NE(files.Decompress(w, kept[i].content, 1 << 20).status, FileStatus::Ok)
                << w.offset << "+" << *w.length;
            EXPECT_NE(files.CheckCopy(w, kept[i].frame).status, FileStatus::Ok)
                << w.offset << "+" << *w.length;
        }
    }
    const std::string target = t.File("target.ini", "now");
    ASSERT_TRUE(RestoreTo(files, CopyAt(pack, kept[2].offset, kept[2].length), kept[2].content,
                          target, 1'000, 0)
                    .ok());
    EXPECT_EQ(TempDir::Read(target), contents[2]);
    EXPECT_TRUE(files.MakeDurable({pack}, {store}).ok());
}

// A full disk in the middle of a copy cuts the pack back to its whole frames, and the next
// copy goes right after them.
TEST_F(CompressedFilesTest, APackCutShortKeepsItsWholeFrames) {
    const std::string pack = store + "/copies";
    const std::string small = t.File("small.ini", "[windows]\r\nload=\r\n");
    const std::string big = t.File("big.ini", RandomBytes(9, 200'000));
    int rc = InChild([&] {
        HostCompressedFiles child;
        if (!child.BeginPack(pack).ok()) return 1;
        const CompressOutcome first = child.AddToPack(small, 1 << 20);
        if (!first.ok()) return 2;
        {
            FileSizeLimit full(first.length + 4096);
            if (child.AddToPack(big, 1 << 20).status != FileStatus::WriteFailed) return 3;
        }
        const CompressOutcome second = child.AddToPack(small, 1 << 20);
        if (!second.ok() || second.offset != first.length) return 5;
        if (!child.EndPack().ok()) return 6;
        if (fs::file_size(pack) != first.length + second.length) return 4;
        if (child.Decompress(CopyAt(pack, 0, first.length), first.content, 100).bytes !=
            TempDir::Read(small))
            return 8;
        if (child.Decompress(CopyAt(pack, second.offset, second.length), second.content, 100)
                .bytes != TempDir::Read(small))
            return 7;
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

// A file written in pieces is the pieces joined, and replaces the old one only whole.
TEST_F(CompressedFilesTest, WriteStreamJoinsThePieces) {
    std::string path = store + "/manifest";
    ASSERT_TRUE(files.WriteFile(path, "old").ok());
    const std::string big = RandomBytes(5, 300'000);
    FileOutcome written = files.WriteStream(path,
                                            [&](ByteSink& out) {
                                                out.Put("a");
                                                out.Put("");
                                                out.Put(big);
                                                out.Put("z");
                                            },
                                            {});
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(TempDir::Read(path), "a" + big + "z");
    EXPECT_TRUE(Leftovers(store).empty());

    int rc = InChild([&] {
        FileSizeLimit limit(100'000);
        HostCompressedFiles child;
        FileOutcome cut = child.WriteStream(path,
                                            [&](ByteSink& out) {
                                                out.Put(big);
                                                out.Put("more");
                                            },
                                            {});
        return cut.status == FileStatus::WriteFailed ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(TempDir::Read(path), "a" + big + "z");
    EXPECT_TRUE(Leftovers(store).empty());
}

TEST_F(CompressedFilesTest, WriteFileReplacesWhole) {
    std::string path = store + "/manifest";
    ASSERT_TRUE(files.WriteFile(path, "first").ok());
    ASSERT_TRUE(files.WriteFile(path, "second").ok());
    EXPECT_EQ(files.ReadFile(path, 100, Links::Refuse).bytes, "second");
    EXPECT_TRUE(Leftovers(store).empty());
    EXPECT_EQ(files.WriteFile(t / "no/such/dir/file", "x").status, FileStatus::Missing);
}

TEST(ContentHashTest, PiecesGiveTheWholeAndHexRoundTrips) {
    const std::string bytes = RandomBytes(11, 10'000);
    ContentHash h;
    h.Add(bytes.substr(0, 1));
    h.Add(bytes.substr(1, 4000));
    h.Add("");
    h.Add(bytes.substr(4001));
    EXPECT_EQ(h.Value(), ContentHash::Of(bytes));
    EXPECT_NE(ContentHash::Of(bytes), ContentHash::Of(bytes.substr(1)));

    std::uint64_t back = 0;
    EXPECT_TRUE(ContentHash::FromHex(ContentHash::ToHex(0x0123456789abcdefull), back));
    EXPECT_EQ(back, 0x0123456789abcdefull);
    EXPECT_EQ(ContentHash::ToHex(1), "0000000000000001");
    for (const char* bad : {"", "123", "0123456789ABCDEF", "0123456789abcdeg", "0123456789abcdef0"})
        EXPECT_FALSE(ContentHash::FromHex(bad, back)) << bad;
}

}  // namespace
}  // namespace tolmi
