#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tests/DirectoryReadFault.h"
#include "tests/PermissionsEnforced.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::TempDir;

// The thread counts every search below is run with: the calling thread alone, one helper,
// and more threads than chunks in some directories.
const unsigned kThreads[] = {1, 2, 4, 9};

// Everything a search tells about one file.
using Seen = std::tuple<std::string, std::string, std::int64_t, std::uint64_t, bool>;

struct Outcome {
    bool started = false;
    bool complete = false;
    std::string failure;
    std::multiset<Seen> files;  // the order of `files` is left open
    std::vector<std::string> skipped, unreadable;
    bool operator==(const Outcome&) const = default;
};

Outcome Search(FileSystem& fs, const std::string& pattern, unsigned threads,
               std::vector<std::size_t>* progress = nullptr,
               FoundNames names = FoundNames::AsSpelt) {
    fs.SetSearchThreads(threads);
    SearchResult r = fs.FindFiles(
        pattern,
        [progress](std::size_t n) {
            if (progress) progress->push_back(n);
        },
        names);
    EXPECT_EQ(r.lowerCase, names == FoundNames::LowerCase);
    Outcome o{r.started, r.complete, r.failure, {}, r.skipped, r.unreadable};
    for (const FoundFile& f : r.files) {
        o.files.insert(
            {std::string(f.Name()), r.HostPath(f), f.Mtime(), f.Id().inode, f.ExactName()});
    }
    return o;
}

class DirectorySearchTest : public ::testing::Test {
  protected:
    // `count` files of several chunks in c:\big, with names of every kind and other
    // entries the search must leave out.
    std::string MakeBigDirectory(int count) {
        const std::string dir = tmp.Dir("c/big");
        for (int i = 0; i < count; ++i) {
            std::string name = "File" + std::to_string(i) + (i % 3 == 0 ? ".INI" : ".ini");
            if (i % 97 == 0) name = "\xE8\xA1\xA8" + std::to_string(i) + ".ini";  // 表 in UTF-8
            if (i % 101 == 0) name = "\x95\x5C" + std::to_string(i) + ".ini";     // 表, raw CP932
            if (i % 89 == 0)
                name = "a-name-of-more-than-thirty-two-Letters-" + std::to_string(i) + ".Ini";
            TempDir::SetTime(tmp.File("c/big/" + name, std::to_string(i)), 1'000'000'000 + i * 7);
        }
        tmp.File("c/big/.hidden.ini");
        tmp.Dir("c/big/sub.ini");
        std::filesystem::create_symlink("File1.ini", dir + "/link.ini");
        std::filesystem::create_symlink("nowhere.ini", dir + "/dangling.ini");
        std::filesystem::create_symlink("sub.ini", dir + "/todir.ini");
        return dir;
    }

    TempDir tmp;
    FileSystem fs{tmp.Drives()};
};

TEST_F(DirectorySearchTest, EveryThreadCountFindsTheSame) {
    MakeBigDirectory(3000);
    for (const char* pattern : {"c:\\big\\*.*", "c:\\big\\file1*.ini", "c:\\big\\*.txt"}) {
        const Outcome one = Search(fs, pattern, 1);
        EXPECT_TRUE(one.complete) << pattern;
        for (unsigned threads : kThreads) {
            EXPECT_EQ(Search(fs, pattern, threads), one)
                << pattern << ", " << threads << " threads";
        }
    }
    const Outcome all = Search(fs, "c:\\big\\*.*", 4);
    EXPECT_EQ(all.files.size(), 3001u) << "3000 files and the link to one of them";
}

// A link into a directory that may not be searched cannot be followed: its entry is named
// as unread, in the directory's order, however many threads read the rest.
TEST_F(DirectorySearchTest, UnreadableEntriesAreNamedInTheSameOrder) {
    const std::string dir = MakeBigDirectory(1500);
    const std::string locked = tmp.Dir("c/locked");
    tmp.File("c/locked/target.ini");
    for (int i = 0; i < 40; ++i) {
        std::filesystem::create_symlink(locked + "/target.ini",
                                        dir + "/locked" + std::to_string(i) + ".ini");
    }
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::vector<Outcome> outcomes;
    {
        testing::PermissionsEnforced enforced;
        for (unsigned threads : kThreads) outcomes.push_back(Search(fs, "c:\\big\\*.ini", threads));
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);

    ASSERT_EQ(outcomes[0].unreadable.size(), 40u);
    EXPECT_EQ(outcomes[0].skipped.size(), 40u);
    EXPECT_EQ(outcomes[0].skipped[0].rfind(outcomes[0].unreadable[0] + ": ", 0), 0u);
    EXPECT_TRUE(outcomes[0].complete);
    for (const Outcome& o : outcomes) EXPECT_EQ(o, outcomes[0]);
}

// Names lower-cased as they are found are the names as spelt, lower-cased, and nothing
// else changes: what could not be read is still named as the directory spells it.
TEST_F(DirectorySearchTest, LowerCasedNamesChangeNothingElse) {
    const std::string dir = MakeBigDirectory(1500);
    const std::string locked = tmp.Dir("c/locked");
    tmp.File("c/locked/target.ini");
    for (int i = 0; i < 20; ++i) {
        std::filesystem::create_symlink(locked + "/target.ini",
                                        dir + "/Locked" + std::to_string(i) + ".INI");
    }
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::vector<std::pair<Outcome, Outcome>> outcomes;
    {
        testing::PermissionsEnforced enforced;
        for (unsigned threads : kThreads) {
            outcomes.emplace_back(
                Search(fs, "c:\\big\\*.ini", threads),
                Search(fs, "c:\\big\\*.ini", threads, nullptr, FoundNames::LowerCase));
        }
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);

    for (const auto& [spelt, lower] : outcomes) {
        Outcome expected = spelt;
        expected.files.clear();
        for (Seen seen : spelt.files) {
            std::get<0>(seen) = text::Lower(std::get<0>(seen));
            expected.files.insert(seen);
        }
        EXPECT_EQ(lower, expected);
        ASSERT_EQ(lower.unreadable.size(), 20u);
        EXPECT_EQ(lower.unreadable[0].rfind("Locked", 0), 0u) << lower.unreadable[0];
        EXPECT_EQ(lower.skipped[0].rfind("Locked", 0), 0u) << lower.skipped[0];
    }
    EXPECT_NE(std::get<0>(*outcomes[0].first.files.begin()),
              std::get<0>(*outcomes[0].second.files.begin()));
}

// Files removed while the directory is read, after the search has their names: they are
// simply no longer there, never an error, with one thread or several.
TEST_F(DirectorySearchTest, FilesGoneDuringTheSearchAreLeftOut) {
    for (unsigned threads : kThreads) {
        std::filesystem::remove_all(tmp / "c/big");
        const std::string dir = MakeBigDirectory(1200);
        std::vector<std::string> gone;
        std::set<std::string> kept;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("File", 0) != 0) continue;
            if (gone.size() < 300 && name.size() % 2 == 0) {
                gone.push_back(e.path().string());
            } else {
                kept.insert(e.path().string());
            }
        }
        Outcome o;
        {
            testing::RemoveFilesWhileReading(dir, 3, gone);
            o = Search(fs, "c:\\big\\file*.ini", threads);
            testing::StopFailingDirectoryReads();
        }
        std::set<std::string> found;
        for (const Seen& s : o.files) found.insert(std::get<1>(s));
        EXPECT_EQ(found, kept) << threads << " threads";
        EXPECT_TRUE(o.skipped.empty()) << threads << " threads";
        EXPECT_TRUE(o.complete) << threads << " threads";
    }
}

// A directory that fails to be read part-way: the entries read before are found, with
// their times, the same whatever the number of threads; the rest is unknown.
TEST_F(DirectorySearchTest, AReadErrorPartWayKeepsWhatWasRead) {
    const std::string dir = MakeBigDirectory(2000);
    std::vector<Outcome> outcomes;
    for (unsigned threads : kThreads) {
        testing::DirectoryReadFault fault(dir, 1300, EIO);
        outcomes.push_back(Search(fs, "c:\\big\\*.*", threads));
    }
    EXPECT_TRUE(outcomes[0].started);
    EXPECT_FALSE(outcomes[0].complete);
    EXPECT_EQ(outcomes[0].failure, FileSystem::ReasonText(EIO));
    EXPECT_GT(outcomes[0].files.size(), 1000u);
    EXPECT_LT(outcomes[0].files.size(), 1300u);
    for (const Outcome& o : outcomes) EXPECT_EQ(o, outcomes[0]);
}

// A folder is known to be removed, and every file in it with it, only when the directory
// above it could be read whole without finding it; a drive that is not there, a directory
// that cannot be listed, something else in the folder's place, or every folder gone up to
// the drive's root leaves the search unfinished, so that nothing is reported deleted.
TEST_F(DirectorySearchTest, OnlyAFolderKnownToBeRemovedHoldsNoFile) {
    namespace stdfs = std::filesystem;
    const std::string programs = tmp / "c/Program Files";
    const std::string folder = programs + "/MsiDemo";
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        bool known;
        bool enforcePermissions = false;
        const char* faultDir = nullptr;  // whose listing fails with EIO at once
    } cases[] = {
        {"the folder removed", [&] { stdfs::remove_all(folder); }, true},
        {"the folder moved away beside another",
         [&] {
             tmp.File("c/Program Files/Other/a.ini");
             stdfs::rename(folder, programs + "/Old");
         },
         true},
        {"its parent removed too, up to the drive's root", [&] { stdfs::remove_all(programs); },
         false},
        {"the drive's directory missing", [&] { stdfs::rename(tmp / "c", tmp / "gone"); }, false},
        {"the parent cannot be listed",
         [&] {
             stdfs::remove_all(folder);
             stdfs::permissions(programs, stdfs::perms::owner_write | stdfs::perms::owner_exec);
         },
         false, true},
        {"the parent's listing fails", [&] { stdfs::remove_all(folder); }, false, false,
         "c/Program Files"},
        {"a file in the folder's place",
         [&] {
             stdfs::remove_all(folder);
             tmp.File("c/Program Files/MsiDemo");
         },
         false},
        {"a dangling link in the folder's place",
         [&] {
             stdfs::remove_all(folder);
             stdfs::create_symlink("nowhere", folder);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stdfs::remove_all(tmp / "gone");
        stdfs::remove_all(tmp / "c");
        tmp.File("c/Program Files/MsiDemo/setup.ini");
        c.breakIt();
        Outcome o;
        {
            std::optional<testing::PermissionsEnforced> enforced;
            if (c.enforcePermissions) enforced.emplace();
            std::optional<testing::DirectoryReadFault> fault;
            if (c.faultDir) fault.emplace(tmp / c.faultDir, 0, EIO);
            o = Search(fs, "c:\\program files\\msidemo\\*.ini", 1);
        }
        if (stdfs::exists(programs)) stdfs::permissions(programs, stdfs::perms::owner_all);
        EXPECT_FALSE(o.started);
        EXPECT_EQ(o.complete, c.known);
        EXPECT_TRUE(o.files.empty());
        EXPECT_FALSE(o.failure.empty());
    }
}

TEST_F(DirectorySearchTest, ProgressCountsTheFilesReadSoFar) {
    MakeBigDirectory(2600);
    for (unsigned threads : kThreads) {
        std::vector<std::size_t> progress;
        const Outcome o = Search(fs, "c:\\big\\*.ini", threads, &progress);
        ASSERT_GE(progress.size(), 5u) << threads << " threads";
        for (std::size_t i = 1; i < progress.size(); ++i) {
            EXPECT_LE(progress[i - 1], progress[i]) << threads << " threads";
        }
        EXPECT_GE(progress.back(), o.files.size()) << threads << " threads";
    }
}

}  // namespace
}  // namespace tolmi
