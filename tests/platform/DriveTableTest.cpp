/*
 * Checks how a table of DOS drives is filled and what it answers afterwards. Tables come from
 * letters set by hand, the built-in default, an ini-like drive file, a Wine prefix, or whichever
 * of these the environment selects, and are then queried for drive types, host directories, the
 * Windows directory and DOS spellings of host paths. `GetDriveType` takes an index counted from 0
 * for A, while `Find` takes the letter itself. Files, links and pipes are real ones under a
 * `TempDir`. Some tests change the environment or current directory of the whole process and put
 * it back, so they must not share a process with tests running at the same time.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/DriveTable.h"
#include "platform/WinePrefix.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::TempDir;

// Sets an environment variable (or removes it) for one test, and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before the change, because `setenv` may invalidate the pointer
        // `getenv` returned. A variable that was unset leaves `old_` empty, which the destructor
        // tells apart from one set to an empty string.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used
    // below do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DriveTableTest, EmptyAndBuiltInTables) {
    DriveTable empty;
    // A: and B: are floppy letters without a disk; every other letter is missing.
    for (int n = 0; n < 26; ++n) EXPECT_EQ(empty.GetDriveType(n), n < 2 ? 2 : 1) << n;
    EXPECT_EQ(empty.Find('A'), nullptr) << "no disk in it: nothing can be found there";
    // 79 is room enough for every directory in these tests, so the name comes back whole; cutting
    // is tested with smaller numbers in `WindowsDirectoryFromUtf8ToCp932`.
    EXPECT_EQ(empty.GetWindowsDirectory(79), "C:\\WINDOWS");

    DriveTable builtIn = DriveTable::BuiltIn();
    EXPECT_EQ(builtIn.GetDriveType(2), 3);
    // The letter is found in either case. The assertion stops the test before the next line would
    // follow a null pointer.
    ASSERT_NE(builtIn.Find('c'), nullptr);
    EXPECT_EQ(builtIn.Find('C')->hostDir, "/");
    EXPECT_EQ(builtIn.Find('D'), nullptr);
    EXPECT_EQ(builtIn.GetWindowsDirectory(79), "C:\\WINDOWS");
}

// The numbers are those of the Win32 `GetDriveType`: 1 for no such root, 2 removable, 3 fixed, 4
// remote, 5 CD-ROM, 6 RAM disk.
TEST(DriveTableTest, DriveTypeNumbers) {
    DriveTable t;
    t.Set('A', DriveType::Removable, "/a");
    // A lower-case letter and a trailing slash are both accepted: the entry is later found as C
    // with the directory `/c`.
    t.Set('c', DriveType::Fixed, "/c/");
    t.Set('N', DriveType::Remote, "/n");
    t.Set('Q', DriveType::Cdrom, "/q");
    t.Set('R', DriveType::Ramdisk, "/r");
    EXPECT_EQ(t.GetDriveType(0), 2);
    EXPECT_EQ(t.GetDriveType(1), 2);
    EXPECT_EQ(t.GetDriveType(3), 1);
    EXPECT_EQ(t.GetDriveType(2), 3);
    EXPECT_EQ(t.GetDriveType('N' - 'A'), 4);
    EXPECT_EQ(t.GetDriveType('Q' - 'A'), 5);
    EXPECT_EQ(t.GetDriveType('R' - 'A'), 6);
    // -1 and 26 lie just outside A to Z (0 to 25) and count as missing drives.
    EXPECT_EQ(t.GetDriveType(-1), 1);
    EXPECT_EQ(t.GetDriveType(26), 1);
    EXPECT_EQ(t.Find('C')->hostDir, "/c");
    // Setting a letter again replaces its entry, and `Missing` takes the drive away: the type
    // falls from 3 to 1 and nothing is found.
    t.Set('C', DriveType::Missing, "");
    EXPECT_EQ(t.GetDriveType(2), 1);
    EXPECT_EQ(t.Find('c'), nullptr);
}

TEST(DriveTableTest, ReadsTheDriveFile) {
    TempDir tmp;
    // Nearly every line varies the form: a byte order mark before a comment, CRLF endings, spaces
    // around `=`, a lower-case letter, an upper-case type, quotes, a colon after the letter, and
    // section names in other letter cases.
    std::string file = tmp.File("drives.ini",
                                "\xEF\xBB\xBF; my drives\r\n"
                                "[Drives]\r\n"
                                "C = fixed /home/me/dos/c\r\n"
                                "d=REMOVABLE   /media/my floppy/\r\n"
                                "E=cdrom \"/media/cd rom\"\r\n"
                                "N=remote /net/\xE5\x85\xB1\xE6\x9C\x89\r\n"
                                "R:=ramdisk /dev/shm\r\n"
                                "[Other]\r\n"
                                "Z=fixed /ignored\r\n"
                                "[windows]\r\n"
                                "directory=D:\\WIN\r\n");
    std::string problem;
    std::optional<DriveTable> t = DriveTable::FromFile(file, &problem);
    ASSERT_TRUE(t);
    // The unknown section is passed over without a report, so Z is neither a drive nor a problem.
    EXPECT_EQ(problem, "");
    EXPECT_EQ(t->GetDriveType(2), 3);
    EXPECT_EQ(t->Find('C')->hostDir, "/home/me/dos/c");
    EXPECT_EQ(t->GetDriveType(3), 2);
    // The directory is the rest of the line, not its next word: the inner space stays and the
    // trailing slash goes.
    EXPECT_EQ(t->Find('D')->hostDir, "/media/my floppy");
    EXPECT_EQ(t->Find('E')->hostDir, "/media/cd rom");
    // Host directories keep their UTF-8 bytes, unlike the Windows directory, which is converted to
    // CP932.
    EXPECT_EQ(t->Find('N')->hostDir, "/net/\xE5\x85\xB1\xE6\x9C\x89");
    EXPECT_EQ(t->GetDriveType('R' - 'A'), 6);
    EXPECT_EQ(t->Find('Z'), nullptr);
    EXPECT_EQ(t->GetWindowsDirectory(79), "D:\\WIN");
}

// Each line that cannot be used is named with its number and why, in Japanese; the rest of
// the table is used.
TEST(DriveTableTest, KeepsTheGoodLinesAndNamesTheBadOnes) {
    TempDir tmp;
    using namespace std::string_literals;
    // The `s` suffix keeps the length of the literal. As a plain C string the text would end at
    // the first NUL, after `/i`, and the lines behind it would never be tested.
    std::string file = tmp.File("drives.ini",
                                "[Drives]\n"
                                "C=fixed /c\n"
                                "D=floppy /d\n"
                                "EE=fixed /e\n"
                                "F=fixed relative/dir\n"
                                "G=fixed\n"
                                "just words\n"
                                "H=cdrom /h\n"
                                "I=fixed /i\0/evil\n"
                                "[Windows\n"
                                "[Windows]\n"
                                "Directory=\n"
                                "Directory=C:\\W\0X\n"s);
    std::string problem;
    std::optional<DriveTable> t = DriveTable::FromFile(file, &problem);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Find('C')->hostDir, "/c");
    EXPECT_EQ(t->Find('H')->hostDir, "/h");
    // `EE` must not be taken as drive E, and a path with a NUL in it must not be used up to the
    // NUL.
    for (char letter : {'D', 'E', 'F', 'G', 'I'}) EXPECT_EQ(t->Find(letter), nullptr) << letter;
    const std::string expected[] = {
        file + " 3 行目: ドライブの種類が正しくありません: floppy",
        file + " 4 行目: ドライブ名ではありません: EE",
        file + " 5 行目: ホストのディレクトリは / で始まる絶対パスで指定してください",
        file + " 6 行目: ホストのディレクトリは / で始まる絶対パスで指定してください",
        file + " 7 行目: = のない行です",
        file + " 9 行目: NUL 文字が含まれています",
        file + " 10 行目: セクション名に ] がありません",
        file + " 12 行目: Windows ディレクトリが空です",
        file + " 13 行目: NUL 文字が含まれています",
    };
    std::string all;
    for (const std::string& line : expected) all += (all.empty() ? "" : "\n") + line;
    EXPECT_EQ(problem, all);
    // Both `Directory` lines were refused, so the default stays.
    EXPECT_EQ(t->GetWindowsDirectory(79), "C:\\WINDOWS");
}

TEST(DriveTableTest, WindowsDirectoryFromUtf8ToCp932) {
    TempDir tmp;
    // "C:\ウィン" written as UTF-8.
    std::string file =
        tmp.File("drives.ini", "[Windows]\nDirectory=C:\\\xE3\x82\xA6\xE3\x82\xA3\xE3\x83\xB3\n");
    // The problem text is optional: null is accepted.
    std::optional<DriveTable> t = DriveTable::FromFile(file, nullptr);
    ASSERT_TRUE(t);
    // Three ASCII bytes and three characters of two bytes make 9. In a room of 6 the first
    // character ends at byte 5, and the second would need 7.
    EXPECT_EQ(t->GetWindowsDirectory(79), "C:\\\x83\x45\x83\x42\x83\x93");
    // Cut to the room without half a character.
    EXPECT_EQ(t->GetWindowsDirectory(6), "C:\\\x83\x45");
    // One byte is left after the backslash, and the first character needs two.
    EXPECT_EQ(t->GetWindowsDirectory(4), "C:\\");
}

TEST(DriveTableTest, MissingFile) {
    TempDir tmp;
    std::string problem;
    EXPECT_FALSE(DriveTable::FromFile(tmp / "missing.ini", &problem));
    EXPECT_NE(problem.find("missing.ini"), std::string::npos);
}

// A drive table named by mistake as a directory or a FIFO is reported like any file that
// cannot be read, at once, and never ends the program.
TEST(DriveTableTest, DriveFileThatIsNoOrdinaryFile) {
    TempDir tmp;
    std::string fifo = tmp / "drives.fifo";
    // Nobody writes to this FIFO, so an ordinary blocking open for reading would wait forever and
    // hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& file : {tmp.Dir("drives.d"), fifo}) {
        std::string problem;
        EXPECT_FALSE(DriveTable::FromFile(file, &problem)) << file;
        EXPECT_NE(problem.find(file), std::string::npos) << problem;
    }
}

TEST(DriveTableTest, WinePrefixDosDevices) {
    TempDir tmp;
    std::string driveC = tmp.Dir("prefix/drive_c");
    std::string devices = tmp.Dir("prefix/dosdevices");
    // The link text is relative to `dosdevices`, not to the current directory, and the drive's
    // host directory is expected fully resolved.
    ASSERT_EQ(symlink("../drive_c", (devices + "/c:").c_str()), 0);
    ASSERT_EQ(symlink(tmp.path().c_str(), (devices + "/z:").c_str()), 0);
    // Only a letter with a single colon names a drive: `d::` leaves D missing, and `com1` is there
    // to be passed over.
    ASSERT_EQ(symlink("/dev/sr0", (devices + "/d::").c_str()), 0);
    ASSERT_EQ(symlink("/dev/ttyS0", (devices + "/com1").c_str()), 0);
    ASSERT_EQ(symlink("../missing", (devices + "/e:").c_str()), 0);
    tmp.Dir("prefix/dosdevices/f:");  // not a link

    std::optional<DriveTable> t = DriveTable::FromWinePrefix(tmp / "prefix");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetDriveType(2), 3);
    EXPECT_EQ(t->Find('C')->hostDir, std::filesystem::canonical(driveC).string());
    EXPECT_EQ(t->GetDriveType(25), 3);
    EXPECT_EQ(t->GetDriveType(3), 1);
    EXPECT_EQ(t->GetDriveType(4), 3);  // a drive that is not ready
    EXPECT_EQ(t->GetDriveType(5), 1);
    // A prefix gives the directory in lower case, where the other tables default to `C:\WINDOWS`.
    // There is no registry file in this prefix to read it from.
    EXPECT_EQ(t->GetWindowsDirectory(79), "C:\\windows");
    ASSERT_TRUE(t->winePrefix());
    EXPECT_EQ(t->winePrefix()->dir(), tmp / "prefix");
    const std::array<std::string, 3> expected = {tmp / "prefix/system.reg", tmp / "prefix/user.reg",
                                                 tmp / "prefix/userdef.reg"};
    EXPECT_EQ(t->winePrefix()->RegistryFiles(), expected);

    EXPECT_FALSE(DriveTable::FromWinePrefix(tmp / "no-prefix"));
}

// A prefix named relative to the current directory, or with a trailing slash, is kept as
// the absolute directory: a program started in another directory must find the same one.
TEST(DriveTableTest, WinePrefixIsAbsolute) {
    TempDir tmp;
    tmp.Dir("prefix/drive_c");
    ASSERT_EQ(symlink("../drive_c", tmp.Dir("prefix/dosdevices").append("/c:").c_str()), 0);
    const std::filesystem::path oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(tmp.path());
    std::optional<DriveTable> relative = DriveTable::FromWinePrefix("prefix/");
    // Put back before the first assertion, since a failing `ASSERT_TRUE` leaves the test at once
    // and later tests would run in the wrong directory.
    std::filesystem::current_path(oldCwd);
    ASSERT_TRUE(relative && relative->winePrefix());
    // The current directory is reported with links resolved, so the expected path needs
    // `canonical` in case the temporary directory is reached through a link.
    EXPECT_EQ(relative->winePrefix()->dir(), std::filesystem::canonical(tmp.path()).string() + "/prefix");
    EXPECT_EQ(relative->winePrefix()->RegistryFiles()[0],
              std::filesystem::canonical(tmp.path()).string() + "/prefix/system.reg");
}

// A registry file is known by its name alone, in any letter case and in any directory: a
// report row of a prefix on a case-insensitive disk, or of a prefix that is not the one
// watched, is one too.
TEST(DriveTableTest, RegistryFilesAreKnownByTheirName) {
    // The whole last component must match: `xuser.reg` and `system.reg.bak` fail, a trailing slash
    // leaves an empty name, and a directory called `user.reg` does not count.
    const struct {
        const char* hostPath;
        bool registry;
    } cases[] = {
        {"/p/system.reg", true},     {"/p/user.reg", true},        {"/p/userdef.reg", true},
        {"/p/SYSTEM.REG", true},     {"/other/User.Reg", true},    {"user.reg", true},
        {"/p/system.reg.bak", false}, {"/p/xuser.reg", false},     {"/p/user.reg/", false},
        {"/user.reg/notes.txt", false}, {"/p/system", false},     {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WinePrefix::IsRegistryName(c.hostPath), c.registry) << c.hostPath;
    }
}

// The order is the drive file, then the Wine prefix, then the built-in table. Each block sets or
// clears both variables, so the environment the tests are started in cannot decide the result.
TEST(DriveTableTest, FromEnvironmentPicksTheSource) {
    TempDir tmp;
    std::string file = tmp.File("drives.ini", "[Drives]\nD=cdrom /d\n");
    tmp.Dir("prefix/drive_c");
    std::string devices = tmp.Dir("prefix/dosdevices");
    ASSERT_EQ(symlink("../drive_c", (devices + "/c:").c_str()), 0);
    {
        ScopedEnv drives("TOLMI_DRIVES", file);
        ScopedEnv prefix("WINEPREFIX", tmp / "prefix");
        DriveTable t = DriveTable::FromEnvironment();
        EXPECT_EQ(t.GetDriveType(3), 5);
        // The sources are not merged: C exists in the prefix but not in the drive file, so it is
        // missing.
        EXPECT_EQ(t.GetDriveType(2), 1);
        EXPECT_EQ(t.winePrefix(), nullptr) << "a drive file has no prefix behind it";
    }
    {
        ScopedEnv drives("TOLMI_DRIVES", std::nullopt);
        ScopedEnv prefix("WINEPREFIX", tmp / "prefix");
        DriveTable t = DriveTable::FromEnvironment();
        EXPECT_EQ(t.GetDriveType(2), 3);
        EXPECT_EQ(t.GetWindowsDirectory(79), "C:\\windows");
        ASSERT_TRUE(t.winePrefix());
        EXPECT_EQ(t.winePrefix()->dir(), tmp / "prefix");
    }
    {
        ScopedEnv drives("TOLMI_DRIVES", std::nullopt);
        // A prefix that does not exist is passed over in favour of the built-in table.
        ScopedEnv prefix("WINEPREFIX", tmp / "no-prefix");
        DriveTable t = DriveTable::FromEnvironment();
        EXPECT_EQ(t.Find('C')->hostDir, "/");
        EXPECT_EQ(t.GetWindowsDirectory(79), "C:\\WINDOWS");
        EXPECT_EQ(t.winePrefix(), nullptr);
    }
    {
        // A named file that cannot be read is reported, and a usable table still comes.
        ScopedEnv drives("TOLMI_DRIVES", tmp / "missing.ini");
        ScopedEnv prefix("WINEPREFIX", tmp / "no-prefix");
        std::string problem;
        DriveTable t = DriveTable::FromEnvironment(&problem);
        EXPECT_FALSE(problem.empty());
        EXPECT_EQ(t.Find('C')->hostDir, "/");
    }
}

TEST(DriveTableTest, ToDosPath) {
    DriveTable t;
    t.Set('C', DriveType::Fixed, "/dos/c");
    t.Set('D', DriveType::Fixed, "/dos/c/sub");
    t.Set('E', DriveType::Fixed, "/dos/cc");
    EXPECT_EQ(t.ToDosPath("/dos/c/windows/win.ini"), "C:\\windows\\win.ini");
    EXPECT_EQ(t.ToDosPath("/dos/c"), "C:\\");
    EXPECT_EQ(t.ToDosPath("/dos/c/"), "C:\\");
    // D lies inside C, and the deepest matching directory wins: `D:\x`, not `C:\sub\x`.
    EXPECT_EQ(t.ToDosPath("/dos/c/sub/x"), "D:\\x");
    // `/dos/cc` starts with the text `/dos/c` but is not below it; a match must end at a slash or
    // at the end of the path.
    EXPECT_EQ(t.ToDosPath("/dos/cc/x"), "E:\\x");
    EXPECT_EQ(t.ToDosPath("/dos/c//a"), "C:\\a");
    // A path on no drive comes back unchanged.
    EXPECT_EQ(t.ToDosPath("/opt/tolmi"), "/opt/tolmi");
    // The second CP932 byte of this character is 0x5C, the same as a backslash, so the result must
    // not be split or searched byte by byte.
    EXPECT_EQ(t.ToDosPath("/dos/c/\xE3\x82\xBD"), "C:\\\x83\x5C");

    DriveTable root = DriveTable::BuiltIn();
    // The root is itself a slash, so the rule that a slash follows the drive's directory needs a
    // case of its own here.
    EXPECT_EQ(root.ToDosPath("/"), "C:\\");
    EXPECT_EQ(root.ToDosPath("/opt/tolmi"), "C:\\opt\\tolmi");
}

TEST(DriveTableTest, ToDosPathThroughALinkedDrive) {
    TempDir tmp;
    std::string real = tmp.Dir("real");
    ASSERT_EQ(symlink(real.c_str(), (tmp / "link").c_str()), 0);
    DriveTable t;
    t.Set('C', DriveType::Fixed, tmp / "link");
    // The drive is set through the link but the path names the real directory. Comparing the two
    // as text would find no drive, so the link has to be resolved.
    EXPECT_EQ(t.ToDosPath(std::filesystem::canonical(real).string() + "/x"), "C:\\x");
}

}  // namespace
}  // namespace tolmi
