#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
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
    for (const FoundFile& f : r.files) out[f.name] = f.hostPath.substr(f.hostPath.rfind('/') + 1);
    return out;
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
    // Neither exact: always the same one, whatever the directory order.
    EXPECT_EQ(fs.ResolveExisting("c:\\DIR\\SETUP.INI"), upper);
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
        if (f.name == "win.ini" || f.name == "link.ini") {
            EXPECT_EQ(f.mtime, 805712707) << f.name;
        }
        if (f.name == "win.ini") {
            EXPECT_EQ(f.hostPath, win);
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
    EXPECT_EQ(r.files[0].name, "x?.ini");
    EXPECT_EQ(r.files[0].hostPath, host);
    EXPECT_TRUE(FileSystem::HostFileTime(r.files[0].hostPath));
    EXPECT_TRUE(FileSystem::DeleteHostFile(r.files[0].hostPath));
    EXPECT_FALSE(std::filesystem::exists(host));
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
        EXPECT_THAT(r.files, IsEmpty()) << pattern;
    }
    SearchResult none = fs.FindFiles("c:\\windows\\*.txt");
    EXPECT_TRUE(none.started);
    EXPECT_THAT(none.files, IsEmpty());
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

TEST_F(FileSystemTest, FailedCopyLeavesTheTargetAlone) {
    std::string target = t.File("c/backup/win.bak", "kept");
    t.Dir("c/windows/dir.ini");
    EXPECT_FALSE(fs.CopyFile("c:\\windows\\missing.ini", "c:\\backup\\win.bak"));
    EXPECT_FALSE(fs.CopyFile("c:\\windows\\dir.ini", "c:\\backup\\win.bak"));
    EXPECT_EQ(TempDir::Read(target), "kept");
    t.File("c/windows/win.ini", "x");
    EXPECT_FALSE(fs.CopyFile("c:\\windows\\win.ini", "c:\\nodir\\win.bak"));
    EXPECT_FALSE(fs.CopyFile("c:\\windows\\win.ini", "c:\\windows\\dir.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(t / "c/windows/dir.ini"));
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

TEST_F(FileSystemTest, ReadLinesEndsLinesAtCrLfCrOrLf) {
    struct Case {
        std::string content;
        std::vector<std::string> lines;
    };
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
    };
    for (const Case& c : cases) {
        t.File("c/lines.txt", c.content);
        EXPECT_EQ(fs.ReadLines("c:\\LINES.TXT"), c.lines) << ::testing::PrintToString(c.content);
    }
    EXPECT_EQ(fs.ReadLines("c:\\missing.txt"), std::nullopt);
}

TEST_F(FileSystemTest, ReadLinesHandlesLongLines) {
    std::string longLine(200000, 'x');
    longLine[65535] = '\0';
    t.File("c/long.txt", "first\r\n" + longLine + "\r\nlast");
    auto lines = fs.ReadLines("c:\\long.txt");
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ((*lines)[1], longLine);
    EXPECT_EQ((*lines)[2], "last");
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
