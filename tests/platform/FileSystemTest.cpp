#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "tests/DirectoryReadFault.h"
#include "tests/PermissionsEnforced.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TempDir;

// CP932 bytes of a few names. "ソ" and "表" end in 0x5C, "ア" in 0x41.
const std::string kSo = "\x83\x5C";
const std::string kA = "\x83\x41";

// Files found, by CP932 name, as the last part of their host path.
std::map<std::string, std::string> Found(const SearchResult& r) {
    std::map<std::string, std::string> out;
    for (const FoundFile& f : r.files) out[std::string(f.Name())] = f.HostName();
    return out;
}

bool DirHandleOpens(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (d) closedir(d);
    return d != nullptr;
}

// Runs a body with the process's current directory elsewhere, and puts it back.
class InDirectory {
  public:
    explicit InDirectory(const std::string& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~InDirectory() { std::filesystem::current_path(old_); }

  private:
    std::filesystem::path old_;
};

class FileSystemTest : public ::testing::Test {
  protected:
    TempDir t;
    FileSystem fs{t.Drives()};
};

TEST_F(FileSystemTest, ResolvesEachComponentIgnoringCase) {
    std::string ini = t.File("c/Windows/System.ini", "x");
    EXPECT_EQ(fs.ResolveExisting("C:\\WINDOWS\\SYSTEM.INI"), ini);
    EXPECT_EQ(fs.ResolveExisting("c:/windows/system.ini"), ini);
    EXPECT_EQ(fs.ResolveExisting("c:\\\\windows\\.\\system.ini"), ini);
    EXPECT_EQ(fs.ResolveExisting("c:\\"), t / "c");
    EXPECT_EQ(fs.ResolveExisting("c:\\windows\\missing.ini"), std::nullopt);
    EXPECT_EQ(fs.ResolveExisting("c:\\system.ini\\windows"), std::nullopt);
}

TEST_F(FileSystemTest, PrefersTheExactName) {
    std::string upper = t.File("c/dir/Setup.ini", "U");
    std::string lower = t.File("c/dir/setup.ini", "l");
    EXPECT_EQ(fs.ResolveExisting("c:\\dir\\setup.ini"), lower);
    EXPECT_EQ(fs.ResolveExisting("c:\\dir\\Setup.ini"), upper);
    // Neither exact: the lower-case spelling, which exists, whatever the directory order.
    EXPECT_EQ(fs.ResolveExisting("c:\\DIR\\SETUP.INI"), lower);
    EXPECT_EQ(fs.ResolveExisting("c:\\dir\\sETUP.INI"), lower);
}

TEST_F(FileSystemTest, CaseVariantsChooseTheSameFileWhateverTheDirectoryOrder) {
    // Upper case is taken first; without either plain spelling, the smallest host name.
    std::string upper = t.File("c/a/SETUP.INI");
    t.File("c/a/setup.ini");
    t.File("c/a/Setup.ini");
    std::string mixed = t.File("c/b/SeTup.ini");
    t.File("c/b/sEtup.ini");
    EXPECT_EQ(fs.ResolveExisting("c:\\a\\Setup.INI"), upper);
    EXPECT_EQ(fs.ResolveExisting("c:\\b\\setup.ini"), mixed);
    EXPECT_EQ(fs.ResolveExisting("c:\\b\\SETUP.INI"), mixed);
}

TEST_F(FileSystemTest, PlainSpellingsResolveWithoutReadingTheDirectory) {
    // A directory that may be passed through but not listed: only a name looked up
    // directly can be found in it.
    std::string config = t.File("c/Huge/CONFIG.SYS");
    std::string autoexec = t.File("c/Huge/autoexec.bat");
    std::string win = t.File("c/Huge/Win.ini");
    std::string japanese = t.File("c/Huge/\u30A2A.TXT");  // "アA.TXT"
    ::chmod((t / "c/Huge").c_str(), 0111);
    testing::PermissionsEnforced asUser;
    if (DirHandleOpens(t / "c/Huge")) GTEST_SKIP() << "the directory can still be listed";

    EXPECT_EQ(fs.ResolveExisting("c:\\huge\\config.sys"), config);
    EXPECT_EQ(fs.ResolveExisting("C:\\HUGE\\Autoexec.Bat"), autoexec);
    EXPECT_EQ(fs.ResolveExisting("c:\\huge\\Win.ini"), win);
    // The trail byte 0x41 of "ア" is no letter: only the last one is raised.
    EXPECT_EQ(fs.ResolveExisting("c:\\huge\\" + kA + "a.txt"), japanese);
    EXPECT_EQ(fs.ResolveForWrite("c:\\huge\\Config.Sys"), config);
    EXPECT_TRUE(fs.OrdinaryFileExists("c:\\huge\\CONFIG.sys"));
    // A mixed-case name needs the listing, which this directory refuses.
    EXPECT_EQ(fs.ResolveExisting("c:\\huge\\win.ini"), std::nullopt);
}

TEST_F(FileSystemTest, DotDotNeverLeavesTheDrive) {
    std::string ini = t.File("c/windows/win.ini");
    t.File("outside.ini");
    EXPECT_EQ(fs.ResolveExisting("c:\\..\\..\\windows\\win.ini"), ini);
    EXPECT_EQ(fs.ResolveExisting("c:\\windows\\..\\..\\..\\windows"), t / "c/windows");
    EXPECT_EQ(fs.ResolveExisting("c:\\..\\outside.ini"), std::nullopt);
}

TEST_F(FileSystemTest, UnmappedDriveResolvesToNothing) {
    EXPECT_EQ(fs.ResolveExisting("d:\\x"), std::nullopt);
    EXPECT_EQ(fs.ResolveForWrite("d:\\x"), std::nullopt);
    EXPECT_EQ(fs.ResolveExisting("1:\\x"), std::nullopt);
}

TEST_F(FileSystemTest, ResolvesForWriting) {
    std::string existing = t.File("c/Windows/WIN.INI");
    EXPECT_EQ(fs.ResolveForWrite("c:\\windows\\win.ini"), existing);
    EXPECT_EQ(fs.ResolveForWrite("c:\\windows\\New.txt"), t / "c/Windows/New.txt");
    EXPECT_EQ(fs.ResolveForWrite("c:\\nodir\\new.txt"), std::nullopt);
}

TEST_F(FileSystemTest, RelativePathsStartAtTheCurrentDirectory) {
    std::string ini = t.File("c/windows/win.ini");
    std::string boot = t.File("c/config.sys");
    InDirectory here(t / "c/windows");
    EXPECT_EQ(fs.ResolveExisting("WIN.INI"), ini);
    EXPECT_EQ(fs.ResolveExisting("..\\..\\..\\config.sys"), boot);
    EXPECT_EQ(fs.ResolveExisting("\\config.sys"), boot);
    EXPECT_EQ(fs.ResolveExisting("c:win.ini"), ini);
}

TEST_F(FileSystemTest, AbsoluteHostPathsAreTakenAsTheyAre) {
    std::string ini = t.File("c/windows/win.ini");
    EXPECT_EQ(fs.ResolveExisting(ini), ini);
    // A DOS directory of a host path, joined with a backslash.
    EXPECT_EQ(fs.ResolveExisting(t / "c/windows\\win.ini"), ini);
}

// "~/" is the home directory as a host path, as a pattern typed by the user would have
// it (lower-cased: each component still finds its directory whatever its case).
TEST_F(FileSystemTest, TildeSlashIsTheHomeDirectory) {
    testing::ScopedEnv home("HOME", t.Dir("home/me"));
    std::string note = t.File("home/me/Docs/Note.txt", "n");
    t.File("home/me/Docs/other.ini", "o");
    t.File("home/me/~/stray.txt");  // a directory named "~" is reached only without the "/"

    EXPECT_EQ(fs.ResolveExisting("~/docs/note.txt"), note);
    EXPECT_EQ(fs.ResolveExisting("~/Docs\\Note.txt"), note);
    EXPECT_EQ(fs.ResolveForWrite("~/docs/new.txt"), t / "home/me/Docs/new.txt");
    EXPECT_EQ(Found(fs.FindFiles("~/docs/*.txt")),
              (std::map<std::string, std::string>{{"Note.txt", "Note.txt"}}));
    {
        InDirectory here(t / "home/me");
        EXPECT_EQ(fs.ResolveExisting("~\\stray.txt"), t / "home/me/~/stray.txt");
    }
    EXPECT_EQ(fs.ResolveExisting("~docs/note.txt"), std::nullopt);
}

TEST_F(FileSystemTest, TrailByteBackslashIsNoSeparator) {
    // "ソフト" as a directory: its first character ends in 0x5C.
    std::string file = t.File("c/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88/a.txt");
    EXPECT_EQ(fs.ResolveExisting("c:\\" + kSo + "\x83\x74\x83\x67\\A.TXT"), file);
}

TEST_F(FileSystemTest, FindsOrdinaryFilesOnly) {
    std::string win = t.File("c/windows/win.ini", "w");
    t.File("c/windows/SYSTEM.INI");
    t.File("c/windows/.hidden.ini");
    t.File("c/windows/notes.txt");
    t.Dir("c/windows/sub.ini");
    ASSERT_EQ(mkfifo((t / "c/windows/fifo.ini").c_str(), 0600), 0);
    ASSERT_EQ(symlink("nowhere", (t / "c/windows/dangling.ini").c_str()), 0);
    ASSERT_EQ(symlink("win.ini", (t / "c/windows/link.ini").c_str()), 0);
    ASSERT_EQ(symlink("sub.ini", (t / "c/windows/dirlink.ini").c_str()), 0);
    ASSERT_EQ(symlink(".hidden.ini", (t / "c/windows/.hiddenlink.ini").c_str()), 0);
    {
        std::string socketPath = t / "c/windows/socket.ini";
        int s = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (s >= 0 && socketPath.size() < sizeof addr.sun_path) {
            socketPath.copy(addr.sun_path, socketPath.size());
            EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        }
        if (s >= 0) close(s);
    }
    TempDir::SetTime(win, 805712707);

    SearchResult r = fs.FindFiles("c:\\windows\\*.ini");
    EXPECT_TRUE(r.started);
    EXPECT_THAT(r.skipped, IsEmpty());
    std::map<std::string, std::string> expected = {
        {"win.ini", "win.ini"}, {"SYSTEM.INI", "SYSTEM.INI"}, {"link.ini", "link.ini"}};
    EXPECT_EQ(Found(r), expected);
    for (const FoundFile& f : r.files) {
        if (f.Name() == "win.ini" || f.Name() == "link.ini") {
            EXPECT_EQ(f.Mtime(), 805712707) << f.Name();
        }
        if (f.Name() == "win.ini") {
            EXPECT_EQ(r.HostPath(f), win);
        }
    }
}

TEST_F(FileSystemTest, FindsJapaneseNamesAsCp932) {
    t.File("c/dir/\xE3\x82\xA2.ini");                          // ア: trail byte 0x41
    t.File("c/dir/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.ini");  // ソフト: trail byte 0x5C
    t.File("c/dir/\xE8\xA1\xA8.ini");                          // 表: trail byte 0x5C
    t.File("c/dir/a.ini");

    std::map<std::string, std::string> all = Found(fs.FindFiles("c:\\dir\\*.*"));
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(all.count(kA + ".ini"), 1u);
    EXPECT_EQ(all.count(kSo + "\x83\x74\x83\x67.ini"), 1u);
    EXPECT_EQ(all.count("\x95\x5C.ini"), 1u);
    EXPECT_EQ(all[kA + ".ini"], "\xE3\x82\xA2.ini");

    // The trail byte 0x41 of "ア" is no letter "A".
    std::map<std::string, std::string> a = Found(fs.FindFiles("c:\\dir\\*A.INI"));
    EXPECT_EQ(a, (std::map<std::string, std::string>{{"a.ini", "a.ini"}}));
    std::map<std::string, std::string> one = Found(fs.FindFiles("c:\\dir\\?.ini"));
    EXPECT_EQ(one.size(), 3u);  // ア, 表 and a: one character each
}

TEST_F(FileSystemTest, NameWithoutCp932FormIsStillHandledExactly) {
    // U+1F600 has no CP932 form.
    std::string host = t.File("c/dir/x\xF0\x9F\x98\x80.ini", "data");
    SearchResult r = fs.FindFiles("c:\\dir\\*.ini");
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files[0].Name(), "x?.ini");
    EXPECT_EQ(r.HostPath(r.files[0]), host);
    EXPECT_TRUE(FileSystem::HostFileTime(r.HostPath(r.files[0])));
    EXPECT_TRUE(FileSystem::DeleteHostFile(r.HostPath(r.files[0])));
    EXPECT_FALSE(std::filesystem::exists(host));
}

// An archive unpacked without conversion leaves names in raw CP932 bytes, which are not
// UTF-8. They are those CP932 names: listed, matched, found and deleted exactly, and a
// trail byte 0x5C or 0x7C is never a backslash or a bar.
TEST_F(FileSystemTest, RawCp932HostNamesAreThoseNames) {
    const std::string hyo = "\x95\x5C.ini";                   // 表
    const std::string minus = "\x81\x7C.ini";                 // −
    const std::string soft = "\x83\x5C\x83\x74\x83\x67.ini";  // ソフト
    for (const std::string& name : {hyo, minus, soft}) t.File("c/dir/" + name, name);

    SearchResult all = fs.FindFiles("c:\\dir\\*.*");
    EXPECT_EQ(Found(all),
              (std::map<std::string, std::string>{{hyo, hyo}, {minus, minus}, {soft, soft}}));
    for (const FoundFile& f : all.files) EXPECT_TRUE(f.ExactName()) << f.Name();

    EXPECT_EQ(Found(fs.FindFiles("c:\\dir\\\x95\x5C*.ini")),
              (std::map<std::string, std::string>{{hyo, hyo}}));
    EXPECT_EQ(fs.ResolveExisting("c:\\DIR\\" + minus), t / ("c/dir/" + minus));
    EXPECT_TRUE(fs.DeleteFile("c:\\dir\\" + soft));
    EXPECT_FALSE(std::filesystem::exists(t / ("c/dir/" + soft)));
    EXPECT_EQ(TempDir::Read(t / ("c/dir/" + hyo)), hyo);
}

// "£" has no CP932 form; the converter's best fit would make it the full-width "￡",
// which is another name. The two are listed apart, the substitute marked as such.
TEST_F(FileSystemTest, BestFitSubstitutesAreNoExactNames) {
    std::string pound = t.File("c/dir/\xC2\xA3.ini");
    std::string fullWidth = t.File("c/dir/\xEF\xBF\xA1.ini");

    SearchResult r = fs.FindFiles("c:\\dir\\*.ini");

    ASSERT_EQ(r.files.size(), 2u);
    for (const FoundFile& f : r.files) {
        if (r.HostPath(f) == pound) {
            EXPECT_EQ(f.Name(), "?.ini");
            EXPECT_FALSE(f.ExactName());
        } else {
            EXPECT_EQ(r.HostPath(f), fullWidth);
            EXPECT_EQ(f.Name(), "\x81\x92.ini");
            EXPECT_TRUE(f.ExactName());
        }
    }
    EXPECT_EQ(fs.ResolveExisting("c:\\dir\\\x81\x92.ini"), fullWidth);
}

TEST_F(FileSystemTest, NamesDifferingOnlyInCaseAreTwoFiles) {
    std::string upper = t.File("c/dir/Setup.ini", "U");
    std::string lower = t.File("c/dir/setup.ini", "l");
    SearchResult r = fs.FindFiles("c:\\dir\\setup.ini");
    std::map<std::string, std::string> expected = {{"Setup.ini", "Setup.ini"},
                                                   {"setup.ini", "setup.ini"}};
    EXPECT_EQ(Found(r), expected);

    // The exact-host-path delete never reaches the other one.
    EXPECT_TRUE(FileSystem::DeleteHostFile(lower));
    EXPECT_FALSE(std::filesystem::exists(lower));
    EXPECT_EQ(TempDir::Read(upper), "U");
    std::string error;
    EXPECT_FALSE(FileSystem::DeleteHostFile(lower, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(TempDir::Read(upper), "U");
}

TEST_F(FileSystemTest, SearchThatCannotStart) {
    t.File("c/windows/win.ini");
    for (const char* pattern :
         {"d:\\*.*", "c:\\nodir\\*.*", "c:\\windows\\win.ini\\*.*", "c:\\windows\\",
          "c:\\windows\\a|b", "c:\\windows\\<", "c:\\windows\\.", "c:"}) {
        SearchResult r = fs.FindFiles(pattern);
        EXPECT_FALSE(r.started) << pattern;
        // A folder the drive's root does not hold has no file in it; every other search
        // that cannot start knows nothing.
        EXPECT_EQ(r.complete, std::string_view(pattern) == "c:\\nodir\\*.*") << pattern;
        EXPECT_FALSE(r.failure.empty()) << pattern;
        EXPECT_THAT(r.files, IsEmpty()) << pattern;
    }
    SearchResult none = fs.FindFiles("c:\\windows\\*.txt");
    EXPECT_TRUE(none.started);
    EXPECT_TRUE(none.complete);
    EXPECT_EQ(none.failure, "");
    EXPECT_THAT(none.files, IsEmpty());
}

// Only a search that read its directory to the end, or found it removed from a directory
// it read to the end, may say that a file is not there; every other one says why it could
// not.
TEST_F(FileSystemTest, SearchSaysWhetherItReadTheWholeDirectory) {
    t.File("c/windows/a.ini");
    t.File("c/windows/b.ini");
    t.File("c/windows/c.ini");
    DriveTable drives = t.Drives();
    drives.Set('E', DriveType::Removable, t / "not-mounted");
    FileSystem withE(drives);
    const std::string windows = t / "c/windows";
    struct Case {
        const char* what;
        std::string pattern;
        int reason;
        bool started;
        bool complete = false;
        std::function<void()> arrange = [] {};
        std::function<void()> mend = [] {};
    } cases[] = {
        {"missing directory", "c:\\nodir\\*.ini", ENOENT, false, true},
        {"drive not in the table", "d:\\*.ini", ENOMEDIUM, false},
        {"drive whose directory is gone", "e:\\*.ini", ENOMEDIUM, false},
        {"permission denied", "c:\\windows\\*.ini", EACCES, false, false,
         [&] { std::filesystem::permissions(windows, std::filesystem::perms::none); },
         [&] { std::filesystem::permissions(windows, std::filesystem::perms::owner_all); }},
        {"read error part-way", "c:\\windows\\*.ini", EIO, true, false,
         [&] { testing::FailDirectoryReadAfter(windows, 3, EIO); },
         [] { testing::StopFailingDirectoryReads(); }},
    };
    for (const Case& c : cases) {
        c.arrange();
        SearchResult r;
        {
            testing::PermissionsEnforced enforced;
            r = withE.FindFiles(c.pattern);
        }
        c.mend();
        EXPECT_EQ(r.started, c.started) << c.what;
        EXPECT_EQ(r.complete, c.complete) << c.what;
        EXPECT_EQ(r.failure, FileSystem::ReasonText(c.reason)) << c.what;
        EXPECT_LT(r.files.size(), 3u) << c.what;
    }
}

// A directory that can be listed but not searched: the names are there, their files cannot
// be looked at. The search is complete, and names what it could not read.
TEST_F(FileSystemTest, EntriesThatCannotBeReadAreNamed) {
    t.File("c/dir/Win.ini");
    t.File("c/dir/other.txt");
    std::filesystem::permissions(t / "c/dir", std::filesystem::perms::owner_read);
    SearchResult r;
    {
        testing::PermissionsEnforced enforced;
        r = fs.FindFiles(t / "c/dir/*.ini");
    }
    std::filesystem::permissions(t / "c/dir", std::filesystem::perms::owner_all);
    EXPECT_TRUE(r.complete);
    EXPECT_THAT(r.files, IsEmpty());
    EXPECT_THAT(r.unreadable, ElementsAre("Win.ini"));
    ASSERT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(r.skipped[0], "Win.ini: " + FileSystem::ReasonText(EACCES));
}

TEST_F(FileSystemTest, SearchesTheDriveCurrentDirectoryAndIgnoresCase) {
    t.File("c/Windows/win.ini");
    EXPECT_EQ(Found(fs.FindFiles("C:\\WINDOWS\\*.INI")).size(), 1u);
    InDirectory here(t / "c/Windows");
    EXPECT_EQ(Found(fs.FindFiles("*.ini")).size(), 1u);
    EXPECT_EQ(Found(fs.FindFiles("c:*.ini")).size(), 1u);
}

TEST_F(FileSystemTest, OrdinaryFileExists) {
    t.File("c/config.sys");
    t.File("c/.hidden");
    t.Dir("c/autoexec.bat");
    ASSERT_EQ(symlink("config.sys", (t / "c/link.sys").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (t / "c/dangling.sys").c_str()), 0);
    EXPECT_TRUE(fs.OrdinaryFileExists("c:\\CONFIG.SYS"));
    EXPECT_TRUE(fs.OrdinaryFileExists("c:\\link.sys"));
    EXPECT_FALSE(fs.OrdinaryFileExists("c:\\autoexec.bat"));
    EXPECT_FALSE(fs.OrdinaryFileExists("c:\\.hidden"));
    EXPECT_FALSE(fs.OrdinaryFileExists("c:\\dangling.sys"));
    EXPECT_FALSE(fs.OrdinaryFileExists("c:\\missing.sys"));
    EXPECT_FALSE(fs.OrdinaryFileExists("e:\\config.sys"));
}

TEST_F(FileSystemTest, FileTime) {
    std::string ini = t.File("c/win.ini");
    TempDir::SetTime(ini, 805712707);
    EXPECT_EQ(fs.FileTime("c:\\WIN.INI"), 805712707);
    EXPECT_EQ(FileSystem::HostFileTime(ini), 805712707);
    EXPECT_EQ(fs.FileTime("c:\\missing.ini"), std::nullopt);
    EXPECT_EQ(FileSystem::HostFileTime(t / "c/missing.ini"), std::nullopt);
}

TEST_F(FileSystemTest, CopyKeepsContentAndTimeAndLeavesNoTemporaryFile) {
    std::string binary("line\r\n\0\xFF", 8);
    std::string src = t.File("c/windows/WIN.INI", binary);
    TempDir::SetTime(src, 805712707);
    std::string old = t.File("c/backup/win.bak", "old content that is longer");
    ASSERT_TRUE(fs.CopyFile("c:\\windows\\win.ini", "c:\\backup\\WIN.BAK"));
    EXPECT_EQ(TempDir::Read(old), binary);
    EXPECT_EQ(FileSystem::HostFileTime(old), 805712707);
    ASSERT_TRUE(fs.CopyFile("c:\\windows\\win.ini", "c:\\backup\\new.bak"));
    EXPECT_EQ(TempDir::Read(t / "c/backup/new.bak"), binary);

    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(t / "c/backup"))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_THAT(names, ElementsAre("new.bak", "win.bak"));
}

TEST_F(FileSystemTest, FailedCopyLeavesTheTargetAloneAndSaysWhy) {
    std::string target = t.File("c/backup/win.bak", "kept");
    t.Dir("c/windows/dir.ini");
    t.File("c/windows/win.ini", "x");
    struct Case {
        const char* from;
        const char* to;
        int reason;
    } cases[] = {
        {"c:\\windows\\missing.ini", "c:\\backup\\win.bak", ENOENT},
        {"c:\\windows\\dir.ini", "c:\\backup\\win.bak", EISDIR},
        {"c:\\windows\\win.ini", "c:\\nodir\\win.bak", ENOENT},
        {"c:\\windows\\win.ini", "c:\\windows\\dir.ini", EISDIR},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(fs.CopyFile(c.from, c.to, &error)) << c.from << " " << c.to;
        EXPECT_EQ(error, FileSystem::ReasonText(c.reason)) << c.from << " " << c.to;
    }
    EXPECT_EQ(TempDir::Read(target), "kept");
    EXPECT_TRUE(std::filesystem::is_directory(t / "c/windows/dir.ini"));
}

// What a copy records of its source is the source's full modification time and size.
TEST_F(FileSystemTest, CopyGivesTheStampOfWhatItCopied) {
    std::string src = t.File("c/win.ini", "12345");
    const timespec times[2] = {{805712707, 123456789}, {805712707, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
    FileStamp copied;
    ASSERT_TRUE(fs.CopyFile("c:\\win.ini", "c:\\win.bak", nullptr, &copied));
    EXPECT_EQ(copied, (FileStamp{805712707, 123456789, 5}));
    EXPECT_EQ(fs.Stamp("c:\\win.ini"), copied);
    EXPECT_EQ(fs.Stamp("c:\\missing.ini"), std::nullopt);
}

TEST_F(FileSystemTest, CopyWritesThroughALinkedTarget) {
    t.File("c/win.ini", "new");
    std::string real = t.File("c/real.bak", "old");
    ASSERT_EQ(symlink("real.bak", (t / "c/link.bak").c_str()), 0);
    ASSERT_TRUE(fs.CopyFile("c:\\win.ini", "c:\\link.bak"));
    EXPECT_EQ(TempDir::Read(real), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(t / "c/link.bak"));
}

TEST_F(FileSystemTest, DeleteRemovesOrdinaryFilesOnly) {
    std::string file = t.File("c/dir/Added.txt");
    t.Dir("c/dir/sub");
    std::string error;
    EXPECT_TRUE(fs.DeleteFile("c:\\dir\\added.txt", &error));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(fs.DeleteFile("c:\\dir\\added.txt", &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(fs.DeleteFile("c:\\dir\\sub", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(t / "c/dir/sub"));
}

TEST_F(FileSystemTest, SameFile) {
    t.File("c/windows/win.ini");
    t.File("c/other.ini");
    ASSERT_EQ(symlink("windows/win.ini", (t / "c/link.ini").c_str()), 0);
    EXPECT_TRUE(fs.SameFile("c:\\windows\\win.ini", "C:\\WINDOWS\\WIN.INI"));
    EXPECT_TRUE(fs.SameFile("c:\\link.ini", "c:\\windows\\win.ini"));
    EXPECT_FALSE(fs.SameFile("c:\\other.ini", "c:\\windows\\win.ini"));
    // Neither there yet: the same place once written.
    EXPECT_TRUE(fs.SameFile("c:\\win.bak", "C:\\WIN.BAK"));
    EXPECT_FALSE(fs.SameFile("c:\\win.bak", "c:\\windows\\win.bak"));
    EXPECT_FALSE(fs.SameFile("c:\\nodir\\a", "c:\\nodir\\a"));
}

// Every line of a file, put together from its pieces; nullopt when it cannot be read.
std::optional<std::vector<std::string>> Lines(const FileSystem& fs, std::string_view dos) {
    std::optional<LineReader> reader = fs.OpenLines(dos);
    if (!reader) return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    std::string_view piece;
    bool ends = false;
    while (reader->Next(piece, ends)) {
        EXPECT_LE(piece.size(), LineReader::kPiece);
        line += piece;
        if (ends) lines.push_back(std::exchange(line, {}));
    }
    if (reader->Failed()) return std::nullopt;
    return lines;
}

// The sizes of the pieces of each line, "|" after the last piece of a line.
std::string PieceSizes(const FileSystem& fs, std::string_view dos) {
    std::optional<LineReader> reader = fs.OpenLines(dos);
    std::string out;
    std::string_view piece;
    bool ends = false;
    while (reader && reader->Next(piece, ends))
        out += std::to_string(piece.size()) + (ends ? "|" : ",");
    return out;
}

TEST_F(FileSystemTest, LinesEndAtCrLfCrOrLf) {
    struct Case {
        std::string content;
        std::vector<std::string> lines;
    };
    const std::string k64(LineReader::kPiece, 'k');
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"\r\n", {""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {std::string("x\0y\xFF\r\nz", 7), {std::string("x\0y\xFF", 4), "z"}},
        // A CR that ends one read and the LF that begins the next are one line end.
        {std::string(LineReader::kPiece - 1, 'a') + "\r\nb",
         {std::string(LineReader::kPiece - 1, 'a'), "b"}},
        {k64 + "\r\n" + k64, {k64, k64}},
    };
    for (const Case& c : cases) {
        t.File("c/lines.txt", c.content);
        EXPECT_EQ(Lines(fs, "c:\\LINES.TXT"), c.lines)
            << ::testing::PrintToString(c.content.size());
    }
    EXPECT_EQ(Lines(fs, "c:\\missing.txt"), std::nullopt);
}

// A line is cut at fixed offsets, whatever the reads return, so that two equal lines come
// in equal pieces and a long line never needs more than one piece of memory.
TEST_F(FileSystemTest, LongLinesComeInPiecesOfAtMost64KiB) {
    const std::size_t k = LineReader::kPiece;
    struct Case {
        std::string content;
        std::string sizes;
    };
    std::string longLine(200000, 'x');
    longLine[65535] = '\0';
    const std::vector<Case> cases = {
        {"first\r\n" + longLine + "\r\nlast", "5|" + std::to_string(k) + "," + std::to_string(k) +
                                                  "," + std::to_string(k) + "," +
                                                  std::to_string(200000 - 3 * k) + "|4|"},
        {std::string(k, 'a') + "\n", std::to_string(k) + ",0|"},
        {std::string(k, 'a'), std::to_string(k) + ",0|"},
        {"b" + std::string(k, 'a') + "\r\n", std::to_string(k) + ",1|"},
    };
    for (const Case& c : cases) {
        t.File("c/long.txt", c.content);
        EXPECT_EQ(PieceSizes(fs, "c:\\long.txt"), c.sizes);
    }
    t.File("c/long.txt", "first\r\n" + longLine + "\r\nlast");
    EXPECT_EQ(Lines(fs, "c:\\long.txt"), (std::vector<std::string>{"first", longLine, "last"}));
}

TEST_F(FileSystemTest, AppendLinesCreatesAndAppends) {
    std::string error;
    ASSERT_TRUE(fs.AppendLines("c:\\LOG.TXT", {"one", "\x83\x5C"}, &error)) << error;
    ASSERT_TRUE(fs.AppendLines("c:\\log.txt", {"two"}, &error)) << error;
    EXPECT_EQ(TempDir::Read(t / "c/LOG.TXT"), "one\r\n\x83\x5C\r\ntwo\r\n");
    ASSERT_TRUE(fs.AppendLines("c:\\log.txt", {}, &error));
    EXPECT_EQ(TempDir::Read(t / "c/LOG.TXT"), "one\r\n\x83\x5C\r\ntwo\r\n");
}

TEST_F(FileSystemTest, AppendLinesReportsFailure) {
    t.File("c/file", "");
    std::string error;
    // A directory that is a regular file: fails even for root.
    EXPECT_FALSE(fs.AppendLines("c:\\file\\log.txt", {"x"}, &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(fs.AppendLines("c:\\nodir\\log.txt", {"x"}, &error));
    EXPECT_FALSE(error.empty());
    t.Dir("c/logdir");
    error.clear();
    EXPECT_FALSE(fs.AppendLines("c:\\logdir", {"x"}, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace tolmi
