#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <iterator>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/HostHandles.h"
#include "platform/Text.h"
#include "tests/DirectoryReadFault.h"
#include "tests/Japanese.h"
#include "tests/PermissionsEnforced.h"
#include "tests/TempDir.h"
#include "tree/TreeWalk.h"

namespace tolmi {
namespace {

using testing::J;
using testing::TempDir;
using Strings = std::vector<std::string>;

const unsigned kThreads[] = {1, 2, 4, 9};

class TreeWalkTest : public ::testing::Test {
  protected:
    PatternField Field(const std::string& text) {
        auto r = PatternField::Parse(text);
        if (auto* e = std::get_if<PatternError>(&r)) {
            ADD_FAILURE() << text << ": " << text::ToUtf8(e->Text());
            return {};
        }
        return std::get<PatternField>(r);
    }
    TreeListing Walk(const std::string& text, unsigned threads = 4,
                     const ExcludeRules& extra = {}) {
        PatternField field = Field(text);
        ExcludeRules rules = extra;
        rules.AddField(field);
        return TreeWalk(fs, threads).Walk(field, rules);
    }
    static Strings Names(const TreeListing& l) {
        Strings names;
        for (const FoundFile& f : l.found.files) names.emplace_back(f.Name());
        return names;
    }
    static Strings HostPaths(const TreeListing& l) {
        Strings paths;
        for (const FoundFile& f : l.found.files) paths.push_back(l.found.HostPath(f));
        return paths;
    }

    TempDir tmp;
    FileSystem fs{tmp.Drives()};
};

// The windows directory of a small machine, with what a walk must leave out.
void MakeWindows(const TempDir& tmp) {
    tmp.File("c/windows/win.ini", "w");
    tmp.File("c/windows/readme.txt", "r");
    tmp.File("c/windows/System/MMSYSTEM.INI", "m");
    tmp.File("c/windows/system/deep/er/X.ini", "x");
    tmp.File("c/windows/.config/h.ini", "h");  // a hidden directory is walked
    tmp.File("c/windows/.hidden.ini", "");     // a hidden file is never listed
    tmp.Dir("c/windows/empty.ini");            // a directory is no file
}

TEST_F(TreeWalkTest, NamesArePathsBelowTheDirectoryPartInDescendingOrder) {
    MakeWindows(tmp);
    TreeListing l = Walk("c:\\windows\\**\\*.ini");
    EXPECT_EQ(Names(l), (Strings{"win.ini", "system\\mmsystem.ini", "system\\deep\\er\\x.ini",
                                 ".config\\h.ini"}));
    EXPECT_EQ(HostPaths(l),
              (Strings{tmp / "c/windows/win.ini", tmp / "c/windows/System/MMSYSTEM.INI",
                       tmp / "c/windows/system/deep/er/X.ini", tmp / "c/windows/.config/h.ini"}));
    EXPECT_EQ(l.found.hostDir, tmp / "c/windows");
    EXPECT_TRUE(l.found.started);
    EXPECT_TRUE(l.found.complete);
    EXPECT_TRUE(l.found.skipped.empty());
    EXPECT_TRUE(l.unknownDirectories.empty());
}

struct WalkCase {
    const char* field;
    Strings names;
};

// The forms of the grammar on one real tree.
TEST_F(TreeWalkTest, EveryFormOfTheGrammarOnARealTree) {
    MakeWindows(tmp);
    tmp.File("c/windows/system/sound.drv", "d");
    tmp.File("c/windows/system/deep/a.drv", "d");
    tmp.File("c/windows/control.cfg", "c");
    tmp.File("c/temp/t.log", "t");
    tmp.File("c/temp/cache/c.ini", "c");
    tmp.File("c/temp/sub/cache/c.ini", "c");
    tmp.File("c/temp/sub/s.ini", "s");
    const std::vector<WalkCase> cases = {
        {"c:\\windows\\*.ini;*.cfg", {"win.ini", "control.cfg"}},
        {"c:\\windows\\*.ini;system\\*.drv", {"win.ini", "system\\sound.drv"}},
        {"c:\\windows\\**\\*.drv;", {"system\\sound.drv", "system\\deep\\a.drv"}},
        {"c:\\windows\\system\\**\\*.drv;c:\\windows\\win.ini",
         {"win.ini", "system\\sound.drv", "system\\deep\\a.drv"}},
        {"c:\\windows\\*\\*.ini;", {"system\\mmsystem.ini", ".config\\h.ini"}},
        {"c:\\windows\\**\\*.ini;!system\\", {"win.ini", ".config\\h.ini"}},
        {"!*.ini;c:\\windows\\**\\*",
         {"system\\sound.drv", "system\\deep\\a.drv", "readme.txt", "control.cfg"}},
        {"c:\\windows\\**\\*.ini;!system\\**\\*", {"win.ini", ".config\\h.ini"}},
        {"c:\\windows\\**\\*.ini;!system\\deep\\",
         {"win.ini", "system\\mmsystem.ini", ".config\\h.ini"}},
        {"c:\\windows\\**\\*.ini;!c:\\windows\\system\\deep\\er\\x.ini",
         {"win.ini", "system\\mmsystem.ini", ".config\\h.ini"}},
        {"c:\\temp\\**;!cache\\", {"t.log", "sub\\s.ini"}},
        {"c:\\temp\\**;!sub\\cache\\", {"t.log", "sub\\s.ini", "cache\\c.ini"}},
        {"c:\\windows\\win.ini;c:\\temp\\t.log", {"windows\\win.ini", "temp\\t.log"}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(Names(Walk(c.field)), c.names);
    }
}

TEST_F(TreeWalkTest, EveryThreadCountWalksTheSame) {
    for (int d = 0; d < 40; ++d) {
        for (int f = 0; f < 30; ++f) {
            tmp.File("c/w/d" + std::to_string(d) + "/s" + std::to_string(d % 7) + "/f" +
                     std::to_string(f) + ".ini");
        }
    }
    // A directory of several pieces of files, whose states several threads read.
    for (int f = 0; f < 2500; ++f)
        tmp.File("c/w/big/b" + std::to_string(f) + (f % 5 ? ".ini" : ".log"));
    const TreeListing one = Walk("c:\\w\\**\\*.ini;!s3\\", 1);
    EXPECT_EQ(one.found.files.size(), 40u * 30u - 6u * 30u + 2000u);
    for (unsigned threads : kThreads) {
        const TreeListing l = Walk("c:\\w\\**\\*.ini;!s3\\", threads);
        EXPECT_EQ(Names(l), Names(one)) << threads;
        EXPECT_EQ(HostPaths(l), HostPaths(one)) << threads;
        EXPECT_EQ(l.excluded, one.excluded) << threads;
    }
    EXPECT_EQ(one.excluded.size(), 6u);
    EXPECT_EQ(one.excluded.front().rule, J("パターン: ") + "!s3\\");
}

// A link to a directory is never walked (a Wine prefix's z: is "/"); a link to a file is
// an ordinary file, as in a flat search.
TEST_F(TreeWalkTest, NeverThroughALinkToADirectory) {
    tmp.File("c/w/a.ini", "a");
    tmp.File("c/elsewhere/far.ini", "f");
    std::filesystem::create_symlink(tmp / "c/elsewhere", tmp / "c/w/link");
    std::filesystem::create_symlink(tmp / "c", tmp / "c/w/up");
    std::filesystem::create_symlink("a.ini", tmp / "c/w/b.ini");
    std::filesystem::create_symlink("nowhere.ini", tmp / "c/w/dangling.ini");
    TreeListing l = Walk("c:\\w\\**\\*.ini");
    EXPECT_EQ(Names(l), (Strings{"b.ini", "a.ini"}));
    EXPECT_TRUE(l.found.skipped.empty());
}

// The modification time of a link itself, not of what it leads to.
void SetLinkTime(const std::string& link, std::int64_t t) {
    const timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, link.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << link;
}

// A link to a file inside the walked tree is that file, with its time, as in a flat search;
// a link that leads out of the tree stands for itself, with its own time and identity, so
// that nothing out there is watched through it (a tree such as /etc holds hundreds of links
// into /usr). What leads nowhere, or to a directory, is no file, and is never walked.
TEST_F(TreeWalkTest, ALinkLeadingOutOfTheTreeIsListedByItsOwnTime) {
    const std::int64_t kTarget = 800000000;
    const std::int64_t kLink = 900000000;
    tmp.File("c/w/a.ini", "a");
    tmp.File("c/w/sub/s.ini", "s");
    tmp.File("c/elsewhere/far.ini", "f");
    tmp.File("c/elsewhere/dir/deep.ini", "d");
    for (const char* f : {"c/w/a.ini", "c/elsewhere/far.ini", "c/elsewhere/dir/deep.ini"})
        TempDir::SetTime(tmp / f, kTarget);
    namespace fs = std::filesystem;
    fs::create_symlink(tmp / "c/w", tmp / "c/alias");  // another way into the tree
    struct LinkCase {
        const char* name;    // below c/w
        std::string target;  // what the link holds
        const char* leadsTo;  // below the temporary directory: a file inside, or "" out
    };
    const std::vector<LinkCase> links = {
        {"in.ini", "a.ini", "c/w/a.ini"},
        {"sub/up.ini", "../a.ini", "c/w/a.ini"},
        {"abs.ini", tmp / "c/w/sub/s.ini", "c/w/sub/s.ini"},
        {"outandback.ini", "../elsewhere/../w/a.ini", "c/w/a.ini"},
        {"alias.ini", tmp / "c/alias/a.ini", "c/w/a.ini"},
        {"out.ini", tmp / "c/elsewhere/far.ini", ""},
        {"rel-out.ini", "../elsewhere/far.ini", ""},
        {"chain.ini", "out.ini", ""},  // a link in the tree to one that leads out
        {"hop.ini", "hop/deep.ini", ""},  // through a link to a directory out of the tree
        {"hop", tmp / "c/elsewhere/dir", nullptr},
        {"dir-in", "sub", nullptr},
        {"dangling.ini", "nowhere.ini", nullptr},
        {"out-dangling.ini", tmp / "c/elsewhere/nowhere.ini", nullptr},
        {"loop1.ini", "loop2.ini", nullptr},
        {"loop2.ini", "loop1.ini", nullptr},
        {"self.ini", "self.ini", nullptr},
    };
    for (const LinkCase& c : links) {
        fs::create_symlink(c.target, tmp / (std::string("c/w/") + c.name));
        SetLinkTime(tmp / (std::string("c/w/") + c.name), kLink);
    }
    for (unsigned threads : kThreads) {
        SCOPED_TRACE(threads);
        TreeListing l = Walk("c:\\w\\**\\*", threads);
        EXPECT_TRUE(l.found.skipped.empty());
        EXPECT_TRUE(l.found.unreadable.empty());
        Strings expected = {"a.ini", "sub\\s.ini"};
        for (const LinkCase& c : links) {
            if (c.leadsTo == nullptr) continue;
            std::string name = c.name;
            std::replace(name.begin(), name.end(), '/', '\\');
            expected.push_back(name);
        }
        std::sort(expected.begin(), expected.end(), std::greater<>());
        ASSERT_EQ(Names(l), expected);
        for (const FoundFile& f : l.found.files) {
            SCOPED_TRACE(std::string(f.Name()));
            const std::string host = l.found.HostPath(f);
            auto link = std::find_if(links.begin(), links.end(), [&](const LinkCase& c) {
                return host == tmp / (std::string("c/w/") + c.name);
            });
            struct stat own;
            ASSERT_EQ(::lstat(host.c_str(), &own), 0);
            if (link != links.end() && std::string(link->leadsTo).empty()) {
                EXPECT_EQ(f.Mtime(), kLink);
                EXPECT_EQ(f.Id(), (FileId{own.st_dev, own.st_ino}));
            } else {
                const std::string file =
                    link == links.end() ? host : tmp / std::string(link->leadsTo);
                struct stat st;
                ASSERT_EQ(::stat(file.c_str(), &st), 0);
                EXPECT_EQ(f.Mtime(), st.st_mtim.tv_sec);
                EXPECT_EQ(f.Id(), (FileId{st.st_dev, st.st_ino}));
            }
        }
    }
}

// A base reached through a link is walked, as the flat search reads a directory reached
// through one (a Wine prefix's c: is a link to drive_c).
TEST_F(TreeWalkTest, ABaseReachedThroughALinkIsWalked) {
    tmp.File("real/sub/x.ini", "x");
    std::filesystem::create_symlink(tmp / "real", tmp / "c/w");
    EXPECT_EQ(Names(Walk("c:\\w\\**\\*.ini")), (Strings{"sub\\x.ini"}));
}

// A bind mount of a directory into itself is a loop for any walk that crosses mounts.
TEST_F(TreeWalkTest, ALoopThroughABindMountEnds) {
    tmp.File("c/w/a.ini", "a");
    tmp.File("c/w/sub/b.ini", "b");
    const std::string loop = tmp.Dir("c/w/sub/loop");
    if (::mount((tmp / "c/w").c_str(), loop.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "a bind mount cannot be made here: " << std::strerror(errno);
    }
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{loop};
    ASSERT_TRUE(std::filesystem::exists(loop + "/sub/loop"));
    for (unsigned threads : kThreads) {
        TreeListing l = Walk("c:\\w\\**\\*.ini", threads);
        EXPECT_EQ(Names(l), (Strings{"sub\\b.ini", "a.ini"})) << threads;
    }
}

// Another file system mounted below the base is not walked, as a file-integrity checker
// stays on its device; where no file system can be mounted the test says so.
TEST_F(TreeWalkTest, AnotherFileSystemBelowTheBaseIsNotWalked) {
    tmp.File("c/w/a.ini", "a");
    const std::string mounted = tmp.Dir("c/w/mnt");
    if (::mount("tolmi-test", mounted.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
    }
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mounted};
    tmp.File("c/w/mnt/b.ini", "b");
    ASSERT_TRUE(std::filesystem::exists(mounted + "/b.ini"));
    for (unsigned threads : kThreads) {
        TreeListing l = Walk("c:\\w\\**\\*.ini", threads);
        EXPECT_EQ(Names(l), (Strings{"a.ini"})) << threads;
        EXPECT_TRUE(l.unknownDirectories.empty()) << threads;
    }
    // Named as a base, it is walked: the base's own file system is the mounted one.
    EXPECT_EQ(Names(Walk("c:\\w\\mnt\\**\\*.ini")), (Strings{"b.ini"}));
}

// A directory of 100,000 entries is listed whole and exactly: each file once, in order,
// with its host name, the excluded ones left out, on one thread and on several.
TEST_F(TreeWalkTest, ADirectoryOfAHundredThousandEntries) {
    const std::string dir = tmp.Dir("c/w/many");
    constexpr int kFiles = 100000;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = dir + "/F" + std::to_string(i) + (i % 10 == 0 ? ".Log" : ".Ini");
        const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    tmp.File("c/w/many/f5.d/inner.ini");
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        const TreeListing l = Walk("c:\\w\\**\\*;!*.log", threads);
        ASSERT_EQ(l.found.files.size(), kFiles - kFiles / 10 + 1u);
        EXPECT_EQ(l.excluded.size(), kFiles / 10u);
        for (std::size_t i = 1; i < l.found.files.size(); ++i) {
            ASSERT_GT(l.found.files[i - 1].Name(), l.found.files[i].Name()) << i;
        }
        EXPECT_EQ(l.found.files.front().Name(), "many\\f99999.ini");
        EXPECT_EQ(l.found.HostPath(l.found.files.front()), dir + "/F99999.Ini");
        const auto inner = std::find_if(l.found.files.begin(), l.found.files.end(),
                                        [](const FoundFile& f) { return f.Name() == "many\\f5.d\\inner.ini"; });
        ASSERT_NE(inner, l.found.files.end());
        // A subdirectory's files stand where its name and separator fall among the files.
        EXPECT_EQ(std::prev(inner)->Name(), "many\\f5.ini");
        EXPECT_EQ(std::next(inner)->Name(), "many\\f49999.ini");
    }
}

// Root reads past permissions unless it sets that power aside.
TEST_F(TreeWalkTest, AnUnreadableDirectoryIsNamedAndNothingBelowItIsKnown) {
    tmp.File("c/w/a.ini", "a");
    tmp.File("c/w/locked/b.ini", "b");
    tmp.File("c/w/locked/deeper/c.ini", "c");
    const std::string locked = tmp / "c/w/locked";
    ::chmod(locked.c_str(), 0);
    testing::PermissionsEnforced enforced;
    if (OpenDir(locked)) {
        ::chmod(locked.c_str(), 0755);
        GTEST_SKIP() << "this process reads past permissions (root that keeps its power)";
    }
    TreeListing l = Walk("c:\\w\\**\\*.ini");
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(Names(l), (Strings{"a.ini"}));
    EXPECT_EQ(l.unknownDirectories, (Strings{"locked\\"}));
    EXPECT_EQ(l.found.skipped, (Strings{"locked\\: " + J("アクセスが拒否されました")}));
    EXPECT_TRUE(l.Unknown("locked\\b.ini"));
    EXPECT_TRUE(l.Unknown("locked\\deeper\\c.ini"));
    EXPECT_FALSE(l.Unknown("a.ini"));
    EXPECT_FALSE(l.Unknown("lockedx.ini"));
}

// A disk that fails part-way through a directory: what was read of it is not trusted.
TEST_F(TreeWalkTest, ADirectoryThatFailsPartWayIsUnknownWhole) {
    tmp.File("c/w/a.ini", "a");
    for (int i = 0; i < 20; ++i) tmp.File("c/w/bad/f" + std::to_string(i) + ".ini");
    tmp.File("c/w/bad/sub/g.ini");
    testing::DirectoryReadFault fault(tmp / "c/w/bad", 5, EIO);
    TreeListing l = Walk("c:\\w\\**\\*.ini", 1);
    EXPECT_EQ(Names(l), (Strings{"a.ini"}));
    EXPECT_EQ(l.unknownDirectories, (Strings{"bad\\"}));
    ASSERT_EQ(l.found.skipped.size(), 1u);
    EXPECT_EQ(l.found.skipped[0].rfind("bad\\: ", 0), 0u);
}

// A directory that is gone when the walk comes to it, below one read to its end, has no
// files any more: nothing of it is unknown, so its files are deleted.
TEST_F(TreeWalkTest, AVanishedDirectoryIsGone) {
    tmp.File("c/w/a.ini", "a");
    tmp.File("c/w/going/b.ini", "b");
    tmp.File("c/w/going/deeper/c.ini", "c");
    testing::RemoveFilesWhileReading(tmp / "c/w", 1, {tmp / "c/w/going"});
    TreeListing l = Walk("c:\\w\\**\\*.ini", 1);
    testing::StopFailingDirectoryReads();
    EXPECT_FALSE(std::filesystem::exists(tmp / "c/w/going"));
    EXPECT_EQ(Names(l), (Strings{"a.ini"}));
    EXPECT_TRUE(l.unknownDirectories.empty());
    EXPECT_TRUE(l.found.skipped.empty());
    EXPECT_FALSE(l.Unknown("going\\b.ini"));
}

// At a stop, a base that is gone has no files; one whose parent cannot be read is unknown.
TEST_F(TreeWalkTest, AMissingBaseIsGoneUnlessItsParentCannotBeRead) {
    tmp.File("c/w/a.ini", "a");
    tmp.Dir("c/locked");
    PatternField field = Field("c:\\w\\*.ini;c:\\w\\gone\\**\\*.ini;c:\\locked\\in\\**\\*.ini");
    auto missing = TreeWalk(fs).CheckBases(field);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind, PatternError::Kind::BaseMissing);
    EXPECT_EQ(missing->item, "c:\\w\\gone\\**\\*.ini");

    TreeListing l = TreeWalk(fs).Walk(field, {});
    EXPECT_EQ(Names(l), (Strings{"w\\a.ini"}));
    EXPECT_TRUE(l.unknownDirectories.empty());

    const std::string locked = tmp / "c/locked";
    ::chmod(locked.c_str(), 0);
    testing::PermissionsEnforced enforced;
    if (OpenDir(locked)) {
        ::chmod(locked.c_str(), 0755);
        GTEST_SKIP() << "this process reads past permissions (root that keeps its power)";
    }
    l = TreeWalk(fs).Walk(field, {});
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(Names(l), (Strings{"w\\a.ini"}));
    EXPECT_EQ(l.unknownDirectories, (Strings{"locked\\in\\"}));
}

// A drive whose host directory is missing is a drive that is not ready, not an empty one.
TEST_F(TreeWalkTest, ABaseOnADriveThatIsNotReadyIsUnknown) {
    tmp.File("c/w/a.ini", "a");
    DriveTable drives = tmp.Drives();
    drives.Set('D', DriveType::Removable, tmp / "no-disk");
    FileSystem withD(drives);
    auto field = std::get<PatternField>(PatternField::Parse("c:\\w\\*.ini;d:\\x\\**"));
    TreeListing l = TreeWalk(withD).Walk(field, {});
    EXPECT_EQ(Names(l), (Strings{"c:\\w\\a.ini"}));
    EXPECT_EQ(l.unknownDirectories, (Strings{"d:\\x\\"}));
    EXPECT_TRUE(l.Unknown("d:\\x\\y.ini"));
    EXPECT_TRUE(TreeWalk(withD).CheckBases(field));
}

TEST_F(TreeWalkTest, AnExistingBasePassesTheCheck) {
    tmp.Dir("c/w/sub");
    EXPECT_FALSE(TreeWalk(fs).CheckBases(Field("c:\\W\\**\\*.ini;sub\\*.txt")));
    tmp.File("c/file", "");
    auto notDir = TreeWalk(fs).CheckBases(Field("c:\\file\\**"));
    ASSERT_TRUE(notDir);
    EXPECT_EQ(notDir->reason, J("パスが見つかりません"));
}

// Names a DOS pattern cannot spell: ";" and "!" (quoted, or as they are), a quote (shown
// with a substitute but handled as its own host file), raw CP932 bytes whose trail byte is
// a backslash.
TEST_F(TreeWalkTest, NamesWithSemicolonsQuotesAndRawCp932Bytes) {
    const std::string so = "\x83\x5C";   // ソ, raw CP932: its trail byte is a backslash
    const std::string hyo = "\x95\x5C";  // 表
    tmp.File("c/n/a;b.ini", "1");
    tmp.File("c/n/!x.ini", "2");
    tmp.File("c/n/q\"z.ini", "3");
    tmp.File("c/n/" + hyo + ".ini", "4");
    tmp.File("c/n/" + so + "/y.ini", "5");
    tmp.File("c/n/" + so + "/" + hyo + "/z.ini", "6");
    TreeListing all = Walk("c:\\n\\**\\*.ini", 2);
    EXPECT_EQ(Names(all), (Strings{hyo + ".ini", so + "\\" + hyo + "\\z.ini", so + "\\y.ini",
                                   "q?z.ini", "a;b.ini", "!x.ini"}));
    EXPECT_EQ(HostPaths(all),
              (Strings{tmp / "c/n/" + hyo + ".ini", tmp / "c/n/" + so + "/" + hyo + "/z.ini",
                       tmp / "c/n/" + so + "/y.ini", tmp / "c/n/q\"z.ini", tmp / "c/n/a;b.ini",
                       tmp / "c/n/!x.ini"}));
    EXPECT_FALSE(all.found.files[3].ExactName());
    // The directory of a row is found by the last real backslash, never a trail byte.
    const std::string row = so + "\\" + hyo + "\\z.ini";
    EXPECT_EQ(text::LastBackslash(row), so.size() + 1 + hyo.size());

    EXPECT_EQ(Names(Walk("\"c:\\n\\a;b.ini\";c:\\n\\!x.ini")), (Strings{"a;b.ini", "!x.ini"}));
    EXPECT_EQ(Names(Walk("c:\\n\\**\\*.ini;!\"a;b.ini\";!!x.ini;!" + so + "\\")),
              (Strings{hyo + ".ini", "q?z.ini"}));
}

// The listing is in its order however the tree interleaves it: a file's name against a
// subdirectory's name and separator ("a]" before "a\", "a.ini" after it), directories whose
// names differ only in case (one row prefix for both), a trail byte 0x5C, a directory read
// in several pieces, items whose files interleave; each against the whole sorted by the
// listing's rule, on one thread and on several.
TEST_F(TreeWalkTest, TheListingIsInItsOrderWhateverTheTreesShape) {
    const std::string so = "\x83\x5C";  // ソ: its trail byte is a backslash
    tmp.File("c/t/a.ini");
    tmp.File("c/t/a]");
    tmp.File("c/t/a/b.ini");
    tmp.File("c/t/a/zz/c.ini");
    tmp.File("c/t/ab.ini");
    tmp.File("c/t/Sub/m.ini");
    tmp.File("c/t/Sub/z.ini");
    tmp.File("c/t/sub/a.ini");
    tmp.File("c/t/sub/n.ini");
    tmp.File("c/t/SUB/n.ini");
    tmp.File("c/t/" + so + "/x.ini");
    tmp.File("c/t/" + so + ".ini");
    tmp.File("c/t/" + so + "]");
    for (int f = 0; f < 2100; ++f) tmp.File("c/t/big/f" + std::to_string(f));
    tmp.File("c/t/big/f5.d/inner");
    const auto listingOrder = [](const FoundFile& a, const FoundFile& b) {
        const int c = a.Name().compare(b.Name());
        return c != 0 ? c > 0 : a.HostName() > b.HostName();
    };
    for (const char* field : {"c:\\t\\**\\*", "c:\\t\\**\\*.ini;c:\\t\\a\\**\\*",
                              "c:\\t\\sub\\*;c:\\t\\*;c:\\t\\a\\**\\*"}) {
        for (unsigned threads : kThreads) {
            SCOPED_TRACE(std::string(field) + " on " + std::to_string(threads));
            TreeListing l = Walk(field, threads);
            std::vector<FoundFile> sorted = l.found.files;
            std::sort(sorted.begin(), sorted.end(), listingOrder);
            ASSERT_FALSE(sorted.empty());
            Strings expected;
            for (const FoundFile& f : sorted) expected.push_back(std::string(f.Name()) + " " + f.HostName());
            Strings got;
            for (const FoundFile& f : l.found.files) got.push_back(std::string(f.Name()) + " " + f.HostName());
            EXPECT_EQ(got, expected);
        }
    }
    const Strings names = Names(Walk("c:\\t\\**\\*.ini", 4));
    EXPECT_EQ(names, (Strings{so + "\\x.ini", so + ".ini", "sub\\z.ini", "sub\\n.ini", "sub\\n.ini",
                              "sub\\m.ini", "sub\\a.ini", "ab.ini", "a\\zz\\c.ini", "a\\b.ini",
                              "a.ini"}));
}

// A directory renamed only in case keeps its files' names, at every level.
TEST_F(TreeWalkTest, ACaseRenameAtDepthKeepsTheNames) {
    tmp.File("c/w/Sub/Deep/File.INI", "f");
    const TreeListing before = Walk("c:\\w\\**\\*.ini");
    std::filesystem::rename(tmp / "c/w/Sub/Deep", tmp / "c/w/Sub/DEEP");
    std::filesystem::rename(tmp / "c/w/Sub", tmp / "c/w/sUB");
    const TreeListing after = Walk("c:\\w\\**\\*.ini");
    EXPECT_EQ(Names(before), (Strings{"sub\\deep\\file.ini"}));
    EXPECT_EQ(Names(after), Names(before));
    EXPECT_EQ(HostPaths(after), (Strings{tmp / "c/w/sUB/DEEP/File.INI"}));
    EXPECT_EQ(before.found.files[0].Id(), after.found.files[0].Id());
}

// Items that overlap list each host file once, under one name.
TEST_F(TreeWalkTest, OverlappingItemsMergeByExactHostPath) {
    MakeWindows(tmp);
    TreeListing l = Walk(
        "c:\\windows\\*.ini;c:\\windows\\**\\*.ini;c:\\windows\\system\\*.ini;"
        "c:\\windows\\system\\mmsystem.ini");
    EXPECT_EQ(Names(l), (Strings{"win.ini", "system\\mmsystem.ini", "system\\deep\\er\\x.ini",
                                 ".config\\h.ini"}));
    // Another drive letter on the same host directory: whole DOS paths, each file once.
    DriveTable drives = tmp.Drives();
    drives.Set('D', DriveType::Fixed, tmp / "c");
    FileSystem twice(drives);
    auto field =
        std::get<PatternField>(PatternField::Parse("c:\\windows\\*.ini;d:\\windows\\*.ini"));
    TreeListing both = TreeWalk(twice).Walk(field, {});
    EXPECT_EQ(field.directoryPart, "");
    EXPECT_EQ(Names(both), (Strings{"c:\\windows\\win.ini"}));
    EXPECT_EQ(HostPaths(both), (Strings{tmp / "c/windows/win.ini"}));
    EXPECT_EQ(both.found.hostDir, "");
}

TEST_F(TreeWalkTest, ItemsOnDifferentDrivesAreNamedByTheirWholePaths) {
    tmp.File("c/a/x.ini", "x");
    tmp.File("d/b/y.ini", "y");
    DriveTable drives = tmp.Drives();
    drives.Set('D', DriveType::Fixed, tmp.Dir("d"));
    FileSystem two(drives);
    auto field = std::get<PatternField>(PatternField::Parse("c:\\a\\*.ini;d:\\b\\**\\*.ini"));
    TreeListing l = TreeWalk(two).Walk(field, {});
    EXPECT_EQ(Names(l), (Strings{"d:\\b\\y.ini", "c:\\a\\x.ini"}));
    EXPECT_EQ(HostPaths(l), (Strings{tmp / "d/b/y.ini", tmp / "c/a/x.ini"}));
    EXPECT_EQ(field.DosPath(Names(l)[0]), "d:\\b\\y.ini");
}

// A pruned directory is never read: a fault armed on it never fires.
TEST_F(TreeWalkTest, APrunedDirectoryIsNeverRead) {
    tmp.File("c/w/a.ini", "a");
    tmp.File("c/w/cache/b.ini", "b");
    testing::DirectoryReadFault fault(tmp / "c/w/cache", 0, EIO);
    TreeListing l = Walk("c:\\w\\**\\*.ini;!cache\\", 1);
    EXPECT_EQ(Names(l), (Strings{"a.ini"}));
    EXPECT_TRUE(l.unknownDirectories.empty());
    EXPECT_EQ(l.excluded, (std::vector<ExcludedEntry>{{"cache\\", J("パターン: ") + "!cache\\"}}));
    // Nor one below which no include can name a file.
    TreeListing flat = Walk("c:\\w\\*.ini;c:\\w\\x\\*.ini", 1);
    EXPECT_TRUE(flat.unknownDirectories.empty());
}

// The built-in excludes apply to what "**" reaches, never to a file an item names.
TEST_F(TreeWalkTest, BuiltInExcludesApplyOnlyThroughStarStar) {
    const std::string home = tmp.Dir("c/home");
    const std::string etc = tmp.Dir("c/etc");
    tmp.File("c/home/.cache/big.bin");
    tmp.File("c/home/.local/state/s.log");
    tmp.File("c/home/.local/share/recently-used.xbel");
    tmp.File("c/home/.local/share/Trash/files/t.txt");
    tmp.File("c/home/.config/app.ini");
    tmp.File("c/home/doc.txt");
    tmp.File("c/etc/ld.so.cache");
    tmp.File("c/etc/mtab");
    tmp.File("c/etc/passwd");
    tmp.File("c/etc/passwd~");
    tmp.File("c/etc/x.dpkg-dist");
    tmp.File("c/etc/.git/config");
    tmp.File("c/etc/py/mod.pyc");
    const ExcludeRules defaults = ExcludeRules::BuiltIn(home, etc);
    for (unsigned threads : {1u, 4u}) {
        TreeListing l = Walk("c:\\home\\**;c:\\etc\\**", threads, defaults);
        EXPECT_EQ(Names(l), (Strings{"home\\doc.txt", "home\\.config\\app.ini", "etc\\x.dpkg-dist",
                                     "etc\\passwd"}));
        EXPECT_EQ(l.excluded.size(), 9u);
    }
    // Named by a plain item, a file stays.
    TreeListing named =
        Walk("c:\\home\\.local\\share\\recently-used.xbel;c:\\etc\\mtab", 1, defaults);
    EXPECT_EQ(Names(named), (Strings{"home\\.local\\share\\recently-used.xbel", "etc\\mtab"}));
    // The home's rules hold below it wherever a walk starts.
    TreeListing below = Walk("c:\\home\\.local\\**", 1, defaults);
    EXPECT_TRUE(Names(below).empty());
}

}  // namespace
}  // namespace tolmi

namespace tolmi {
namespace {

// Below an unknown directory, and only there, nothing is known; a directory below another
// unknown one is the outer one's.
TEST(TreeListingTest, UnknownNamesAreThoseBelowAnUnknownDirectoryOrUnreadable) {
    TreeListing l;
    l.unknownDirectories = {"a\\", "ab\\", "b\\c\\"};
    l.found.unreadable = {"z.ini"};
    for (const char* name : {"a\\x", "a\\zzz\\y", "ab\\y", "b\\c\\d", "z.ini"}) {
        EXPECT_TRUE(l.Unknown(name)) << name;
    }
    for (const char* name : {"a", "aa", "b\\d", "b\\c", "ab", "z.in", "0"}) {
        EXPECT_FALSE(l.Unknown(name)) << name;
    }
    l.unknownDirectories = {""};
    EXPECT_TRUE(l.Unknown("anything"));
}

}  // namespace
}  // namespace tolmi
