/*
 * Works out where the program lives and checks the result: its own directory, the Windows
 * directory, the boot drive, the four system files with their backups, the log file, the first
 * search pattern and the editor. The tests lay files on temporary directories, hang them on a
 * drive table and read the answers from the model's paths or a returned string. The steps build on
 * each other: the program directory, the Windows directory and the backup extension must be in the
 * model before the system files are resolved, and the log's name before its path. Many names hold
 * double-byte characters whose second byte looks like an ASCII letter or a backslash.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Environment.h"
#include "app/MainWindowModel.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "tests/RandomBytes.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::RandomBytes;
using testing::TempDir;

// The separator is added just where it is lacking, so "C:\TOOLS" and "C:\TOOLS\" give the same two
// paths. The case of the reported name is kept, and the settings path is the finished directory
// with "tolmi.ini" behind it.
TEST(FormProgramDirectory, AddsOneBackslashAndNamesTheSettingsFile) {
    struct Case {
        std::string reported, programDir, settingsPath;
    };
    const std::vector<Case> cases = {
        {"C:\\TOOLS", "C:\\TOOLS\\", "C:\\TOOLS\\tolmi.ini"},
        {"C:\\TOOLS\\", "C:\\TOOLS\\", "C:\\TOOLS\\tolmi.ini"},
        {"C:\\", "C:\\", "C:\\tolmi.ini"},
        {"c:\\Mixed\\Case", "c:\\Mixed\\Case\\", "c:\\Mixed\\Case\\tolmi.ini"},
        // "ソ" ends in the byte 0x5C, which is not a backslash.
        {"C:\\\x83\x5C", "C:\\\x83\x5C\\", "C:\\\x83\x5C\\tolmi.ini"},
        // A directory outside every drive, in its host form: one kind of separator only.
        {"/opt/tolmi/", "/opt/tolmi/", "/opt/tolmi/tolmi.ini"},
    };
    for (const auto& c : cases) {
        MainWindowModel model;
        FormProgramDirectory(model, c.reported);
        EXPECT_EQ(model.paths.programDir, c.programDir) << c.reported;
        EXPECT_EQ(model.paths.settingsPath, c.settingsPath) << c.reported;
    }
}

TEST(FindWindowsDirectory, TakesTheTextUnchangedWithinSeventyNineBytes) {
    // No drive is set at all: the Windows directory is plain text in the table here, and it is
    // expected back as it was given.
    DriveTable drives;
    drives.SetWindowsDirectory("D:\\Win31");
    MainWindowModel model;
    FindWindowsDirectory(model, FileSystem(drives));
    EXPECT_EQ(model.paths.windowsDir, "D:\\Win31");

    // 3 + 38 double-byte characters = 79 bytes; one more character does not fit.
    std::string longDir = "C:\\";
    // 39 characters make 3 + 78 = 81 bytes, two over the limit. The 79 that are kept end behind
    // the 38th character, so no half character is expected.
    for (int i = 0; i < 39; ++i) longDir += "\x83\x41";  // "ア"
    drives.SetWindowsDirectory(longDir);
    // The same model is used again, so the new directory has to replace the one found before.
    FindWindowsDirectory(model, FileSystem(drives));
    EXPECT_EQ(model.paths.windowsDir, longDir.substr(0, 79));
}

// A drive layout: letter, type, and the files laid out in its root.
struct DriveEntry {
    char letter;
    DriveType type;
    std::vector<std::string> files;
};

// Builds a drive table from the layout alone: a letter that the layout leaves out is a missing
// drive to the search. The directories lie in the caller's `tmp`, which must be fresh for each
// layout, or files of an earlier one would still be found. The result is a root such as "c:\", or
// empty when no fixed disk was met.
std::string BootRootOf(const TempDir& tmp, const std::vector<DriveEntry>& layout) {
    DriveTable drives;
    for (const auto& d : layout) {
        std::string dir = tmp.Dir(std::string(1, d.letter));
        for (const auto& f : d.files) tmp.File(std::string(1, d.letter) + "/" + f, "REM\r\n");
        drives.Set(d.letter, d.type, dir);
    }
    return FindBootDrive(FileSystem(drives));
}

// The cases fix three rules. A missing A: or B: is skipped, but the first missing letter from C:
// on ends the search. The first fixed disk with either boot file wins, whatever the case of the
// file's name. If none has one, the last fixed disk passed is the answer: with C: and D: bare, E:
// missing and a CONFIG.SYS on F:, the root is "d:\".
TEST(FindBootDrive, FirstFixedDiskWithABootFileBeforeTheFirstMissingDrive) {
    using DT = DriveType;
    struct Case {
        const char* what;
        std::vector<DriveEntry> layout;
        std::string root;
    };
    const std::vector<Case> cases = {
        {"removable A and B, fixed C with CONFIG.SYS",
         {{'A', DT::Removable, {}}, {'B', DT::Removable, {}}, {'C', DT::Fixed, {"CONFIG.SYS"}}},
         "c:\\"},
        {"C with both files",
         {{'A', DT::Removable, {}},
          {'B', DT::Removable, {}},
          {'C', DT::Fixed, {"CONFIG.SYS", "AUTOEXEC.BAT"}}},
         "c:\\"},
        {"C missing ends the search before the fixed disks",
         {{'A', DT::Removable, {}}, {'D', DT::Fixed, {"AUTOEXEC.BAT"}}},
         ""},
        {"a table of C: alone: the floppy letters never end the search",
         {{'C', DT::Fixed, {"AUTOEXEC.BAT"}}},
         "c:\\"},
        {"C with neither, D with AUTOEXEC.BAT only",
         {{'A', DT::Removable, {}},
          {'B', DT::Removable, {}},
          {'C', DT::Fixed, {}},
          {'D', DT::Fixed, {"AUTOEXEC.BAT"}}},
         "d:\\"},
        {"C and D with neither, E missing, F would have one",
         {{'A', DT::Removable, {}},
          {'B', DT::Removable, {}},
          {'C', DT::Fixed, {"io.sys"}},
          {'D', DT::Fixed, {}},
          {'F', DT::Fixed, {"CONFIG.SYS"}}},
         "d:\\"},
        {"C with neither, D missing, E with CONFIG.SYS is never examined",
         {{'A', DT::Removable, {}},
          {'B', DT::Removable, {}},
          {'C', DT::Fixed, {}},
          {'E', DT::Fixed, {"CONFIG.SYS"}}},
         "c:\\"},
        {"no fixed disk before the first missing drive",
         {{'A', DT::Removable, {}}, {'B', DT::Removable, {}}, {'D', DT::Fixed, {"CONFIG.SYS"}}},
         ""},
        {"no drive at all", {}, ""},
        {"remote, cdrom and ramdisk drives are passed over",
         {{'A', DT::Remote, {"CONFIG.SYS"}},
          {'B', DT::Cdrom, {"CONFIG.SYS"}},
          {'C', DT::Ramdisk, {"CONFIG.SYS"}},
          {'D', DT::Fixed, {}},
          {'E', DT::Fixed, {"Config.Sys"}}},
         "e:\\"},
        {"a hidden name is not the boot file",
         {{'A', DT::Removable, {}},
          {'B', DT::Removable, {}},
          {'C', DT::Fixed, {".config.sys"}},
          {'D', DT::Fixed, {"CONFIG.SYS"}}},
         "d:\\"},
    };
    for (const auto& c : cases) {
        TempDir tmp;
        EXPECT_EQ(BootRootOf(tmp, c.layout), c.root) << c.what;
    }
}

// A boot file that is not an ordinary file (a directory, a dangling link) is not found,
// just as a hidden CONFIG.SYS is not: the search goes on to the next drive.
TEST(FindBootDrive, BootFileThatIsNoOrdinaryFileIsNotFound) {
    TempDir tmp;
    DriveTable drives;
    drives.Set('A', DriveType::Removable, tmp.Dir("a"));
    drives.Set('B', DriveType::Removable, tmp.Dir("b"));
    drives.Set('C', DriveType::Fixed, tmp.Dir("c"));
    drives.Set('D', DriveType::Fixed, tmp.Dir("d"));
    // Both boot names on C: are taken by something that is no ordinary file, so the search reaches
    // D: just when it turns down the directory and the dangling link alike.
    tmp.Dir("c/CONFIG.SYS");
    std::filesystem::create_symlink(tmp / "nowhere", tmp / "c/AUTOEXEC.BAT");
    tmp.File("d/AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
    EXPECT_EQ(FindBootDrive(FileSystem(drives)), "d:\\");

    // A link to a regular file counts as the file.
    std::filesystem::remove(tmp / "c/AUTOEXEC.BAT");
    // The dangling link had to go first, as create_symlink throws when the name is taken.
    // CONFIG.SYS on C: is still a directory, so the link alone moves the answer from D: to C:.
    std::filesystem::create_symlink(tmp / "d/AUTOEXEC.BAT", tmp / "c/AUTOEXEC.BAT");
    EXPECT_EQ(FindBootDrive(FileSystem(drives)), "c:\\");
}

// Holds one temporary directory and one model for a test; googletest makes a new fixture for each,
// so no paths carry over. A test puts its boot files on the drive first, as Resolve searches for
// them at once.
class ResolveSystemFilesTest : public ::testing::Test {
  protected:
    struct Expected {
        std::string path, backupPath;
    };

    // Runs the steps in the order they depend on: both directories and the extension are in the
    // model before ResolveSystemFiles joins them into paths. A: and B: are added as removable
    // drives without files, so that they cannot be taken for the boot drive.
    void Resolve(const std::string& programDir, const std::string& windowsDir,
                 const std::string& extension) {
        DriveTable drives = tmp.Drives();
        drives.Set('A', DriveType::Removable, tmp.Dir("a"));
        drives.Set('B', DriveType::Removable, tmp.Dir("b"));
        drives.SetWindowsDirectory(windowsDir);
        FileSystem fs(drives);
        FormProgramDirectory(model, programDir);
        FindWindowsDirectory(model, fs);
        model.paths.backupExtension = extension;
        ResolveSystemFiles(model, fs);
    }

    void ExpectRecords(const std::vector<Expected>& expected) {
        // A wrong count leaves this helper here, before the loop could index past the end of the
        // shorter list.
        ASSERT_EQ(expected.size(), model.paths.systemFiles.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(model.paths.systemFiles[i].path, expected[i].path) << i;
            EXPECT_EQ(model.paths.systemFiles[i].backupPath, expected[i].backupPath) << i;
            // The stamps run parallel to the records by index, and resolving the paths must leave
            // each one empty.
            EXPECT_EQ(model.session.backupStamps[i], "") << i;
        }
    }

    TempDir tmp;
    MainWindowModel model;
};

// The order of the records is part of the result: the two boot files, then win.ini and system.ini.
// All four are formed although CONFIG.SYS is the one file the test lays out. A backup takes the
// file's base name, the new extension and the program directory, so "c:\config.sys" becomes
// "C:\TOOLS\config.BAK".
TEST_F(ResolveSystemFilesTest, UsualLayout) {
    tmp.File("c/CONFIG.SYS", "FILES=30\r\n");
    Resolve("C:\\TOOLS", "C:\\WINDOWS", "BAK");
    EXPECT_EQ(model.paths.bootRoot, "c:\\");
    ExpectRecords({{"c:\\config.sys", "C:\\TOOLS\\config.BAK"},
                   {"c:\\autoexec.bat", "C:\\TOOLS\\autoexec.BAK"},
                   {"C:\\WINDOWS\\win.ini", "C:\\TOOLS\\win.BAK"},
                   {"C:\\WINDOWS\\system.ini", "C:\\TOOLS\\system.BAK"}});
}

// A root already ends in its backslash, so joining must not add a second one: "C:\" gives
// "C:\win.ini" and "C:\win.OLD".
TEST_F(ResolveSystemFilesTest, WindowsAndProgramInTheRoot) {
    tmp.File("c/AUTOEXEC.BAT", "");
    Resolve("C:\\", "C:\\", "OLD");
    ExpectRecords({{"c:\\config.sys", "C:\\config.OLD"},
                   {"c:\\autoexec.bat", "C:\\autoexec.OLD"},
                   {"C:\\win.ini", "C:\\win.OLD"},
                   {"C:\\system.ini", "C:\\system.OLD"}});
}

TEST_F(ResolveSystemFilesTest, ProgramOutsideEveryDriveKeepsOneForm) {
    Resolve("/opt/tolmi/", "C:\\WINDOWS", "BAK");
    for (const auto& record : model.paths.systemFiles)
        EXPECT_EQ(record.backupPath.find('\\'), std::string::npos) << record.backupPath;
    // Index 2 is win.ini: its source lies on a drive, yet the backup follows the separator of the
    // program directory.
    EXPECT_EQ(model.paths.systemFiles[2].backupPath, "/opt/tolmi/win.BAK");
    model.paths.logFileName = "TOLMILOG.TXT";
    FormLogFilePath(model);
    EXPECT_EQ(model.paths.logFilePath, "/opt/tolmi/TOLMILOG.TXT");
}

// The dot belongs to the join and not to the extension, so it stays when the extension is empty.
// The four backups still differ by their base names.
TEST_F(ResolveSystemFilesTest, EmptyExtensionLeavesABareDot) {
    Resolve("C:\\TOOLS\\", "C:\\WINDOWS", "");
    EXPECT_EQ(model.paths.systemFiles[0].backupPath, "C:\\TOOLS\\config.");
    EXPECT_EQ(model.paths.systemFiles[1].backupPath, "C:\\TOOLS\\autoexec.");
    EXPECT_EQ(model.paths.systemFiles[2].backupPath, "C:\\TOOLS\\win.");
    EXPECT_EQ(model.paths.systemFiles[3].backupPath, "C:\\TOOLS\\system.");
}

// The steps are written out because Resolve starts from a table that has C:. Here A: is the one
// drive, the boot root stays empty, and the boot files come out as names without a directory,
// while win.ini still gets its Windows directory.
TEST_F(ResolveSystemFilesTest, NoFixedDiskGivesBareNames) {
    DriveTable drives;
    drives.Set('A', DriveType::Removable, tmp.Dir("a"));
    drives.SetWindowsDirectory("C:\\WINDOWS");
    FileSystem fs(drives);
    FormProgramDirectory(model, "C:\\TOOLS");
    FindWindowsDirectory(model, fs);
    model.paths.backupExtension = "BAK";
    ResolveSystemFiles(model, fs);
    EXPECT_EQ(model.paths.bootRoot, "");
    EXPECT_EQ(model.paths.systemFiles[0].path, "config.sys");
    EXPECT_EQ(model.paths.systemFiles[1].path, "autoexec.bat");
    EXPECT_EQ(model.paths.systemFiles[2].path, "C:\\WINDOWS\\win.ini");
}

// The program placed in the Windows directory with the extension "ini" makes the backup
// of win.ini (and of system.ini) the file itself. Nothing here prevents that layout;
// the backup step has to recognise it before it deletes an old copy.
TEST_F(ResolveSystemFilesTest, BackupPathCanNameItsOwnSystemFile) {
    tmp.File("c/WINDOWS/WIN.INI", "[windows]\r\n");
    tmp.File("c/WINDOWS/SYSTEM.INI", "[boot]\r\n");
    Resolve("C:\\WINDOWS", "C:\\WINDOWS", "ini");
    // Resolve's own file system ended with that call, so the comparison needs another one over the
    // same directories.
    FileSystem fs(tmp.Drives());
    for (std::size_t i : {std::size_t{2}, std::size_t{3}}) {
        const auto& record = model.paths.systemFiles[i];
        EXPECT_EQ(record.path, record.backupPath);
        // The files were laid out in capitals and the paths end in lower case, so this also needs
        // the lookup to ignore case.
        EXPECT_TRUE(fs.SameFile(record.path, record.backupPath)) << record.path;
    }
    // The counterexample: "c:\config.sys" and "C:\WINDOWS\config.ini" differ in directory and
    // extension, and must not pass for one file.
    EXPECT_FALSE(
        fs.SameFile(model.paths.systemFiles[0].path, model.paths.systemFiles[0].backupPath));
}

TEST(FormLogFilePath, JoinsTheNameToTheProgramDirectory) {
    MainWindowModel model;
    FormProgramDirectory(model, "C:\\TOOLS");
    model.paths.logFileName = "TOLMILOG.TXT";
    FormLogFilePath(model);
    EXPECT_EQ(model.paths.logFilePath, "C:\\TOOLS\\TOLMILOG.TXT");

    // Forming the directory again does not touch the log path by itself; it changes with the next
    // FormLogFilePath, which must come after both the directory and the name.
    FormProgramDirectory(model, "C:\\");
    model.paths.logFileName = "Run.Log";
    FormLogFilePath(model);
    EXPECT_EQ(model.paths.logFilePath, "C:\\Run.Log");
}

// Lower-casing has to go by characters. Byte by byte, the 0x41 in "ア" would pass for an "A" and
// become 0x61, which makes another character and so another directory.
TEST(DefaultSearchPattern, LowerCasedWindowsDirectoryWithStarDotIni) {
    struct Case {
        std::string windowsDir, pattern;
    };
    const std::vector<Case> cases = {
        {"C:\\WINDOWS", "c:\\windows\\*.ini"},
        {"C:\\", "c:\\*.ini"},
        {"D:\\Win\\Sys", "d:\\win\\sys\\*.ini"},
        // The trail byte 0x41 of "ア" stays as it is.
        {"C:\\\x83\x41WIN", "c:\\\x83\x41win\\*.ini"},
    };
    for (const auto& c : cases) {
        MainWindowModel model;
        model.paths.windowsDir = c.windowsDir;
        EXPECT_EQ(DefaultSearchPattern(model), c.pattern) << c.windowsDir;
    }
}

// Writes the given text as WIN.INI and asks for the editor. Null means that there is no such file,
// while an empty string gives a file without content; the two are separate cases for the caller.
// Directory, file system and profile are new in each call, so no earlier WIN.INI can answer.
std::string EditorFromWinIni(const std::string* winIni) {
    TempDir tmp;
    DriveTable drives = tmp.Drives();
    tmp.Dir("c/WINDOWS");
    if (winIni) tmp.File("c/WINDOWS/WIN.INI", *winIni);
    FileSystem fs(drives);
    Profile profile(fs);
    return DefaultEditorCommand(profile);
}

// The command is the association in lower case without its "^.txt" part. A program whose file name
// begins with "hidemaru" also gets " /b /j#line", and a missing or blank association falls back to
// "notepad.exe".
TEST(DefaultEditorCommand, FromTheTextFileAssociation) {
    struct Case {
        std::string winIni, command;
    };
    // 71,680 bytes, more than 64 KiB (65,536), so the key behind this line is lost if reading
    // stops there or the line is taken in pieces for keys.
    const std::string longLine(70 * 1024, 'x');
    const std::vector<Case> cases = {
        {"[Extensions]\r\ntxt=notepad.exe ^.txt\r\n", "notepad.exe"},
        {"[Extensions]\r\ntxt=C:\\HIDEMARU\\HIDEMARU.EXE ^.txt\r\n",
         "c:\\hidemaru\\hidemaru.exe /b /j#line"},
        {"[Extensions]\r\ntxt=D:\\Tools\\HideMaru32.exe ^.txt\r\n",
         "d:\\tools\\hidemaru32.exe /b /j#line"},
        {"[Extensions]\r\ntxt=WRITE.EXE\r\n", "write.exe"},
        {"[Extensions]\r\ntxt=\r\n", "notepad.exe"},
        {"[Extensions]\r\ntxt=   \r\n", "notepad.exe"},
        {"[Extensions]\r\ncrd=cardfile.exe ^.crd\r\n", "notepad.exe"},
        {"[windows]\r\nload=\r\n", "notepad.exe"},
        {"", "notepad.exe"},
        // "ド" is 0x83 0x68: its trail byte is an "h" but begins no "hidemaru".
        {"[Extensions]\r\ntxt=C:\\\x83\x68idemaru.exe ^.txt\r\n", "c:\\\x83\x68idemaru.exe"},
        {"[Extensions]\r\ntxt=C:\\\x95\x5C\\EDIT.EXE ^.txt\r\n", "c:\\\x95\x5C\\edit.exe"},
        // Damaged files: whatever they hold, the answer is a usable command.
        {"[Extensions]\ntxt=EDIT.COM ^.txt", "edit.com"},
        {"[Extensions]\r\n" + longLine + "\r\ntxt=EDIT.COM ^.txt\r\n", "edit.com"},
    };
    for (const auto& c : cases) {
        // The message is cut to 80 bytes, or a failure in the long case would print the whole
        // line.
        EXPECT_EQ(EditorFromWinIni(&c.winIni), c.command) << c.winIni.substr(0, 80);
    }
    EXPECT_EQ(EditorFromWinIni(nullptr), "notepad.exe");
}

TEST(DefaultEditorCommand, DamagedWinIniNeverCrashes) {
    const std::string garbage = RandomBytes(12345, 8192);
    std::string duplicated =
        "[Extensions]\r\ntxt=FIRST.EXE ^.txt\r\n[Extensions]\r\ntxt=SECOND.EXE ^.txt\r\n"
        "[extensions]\r\nTXT=THIRD.EXE ^.txt\r\n";
    std::string command = EditorFromWinIni(&duplicated);
    // Which of the repeated sections wins is left open; the answer just has to be one of the three
    // whole commands and not a mixture.
    EXPECT_TRUE(command == "first.exe" || command == "second.exe" || command == "third.exe")
        << command;

    // The line break ends whatever the random bytes leave open, so that the section header begins
    // a line of its own.
    std::string damaged = garbage + "\r\n[Extensions]\r\ntxt=EDIT.COM ^.txt\r\n";
    EXPECT_EQ(EditorFromWinIni(&damaged), "edit.com");
    // Random bytes alone could hold anything, so no particular command is expected, just some
    // command.
    EXPECT_FALSE(EditorFromWinIni(&garbage).empty());
}

TEST(DefaultEditorCommand, AssociationCutAtItsCapacity) {
    // 177 single bytes and "ア": 179 bytes fit; with one more byte "ア" is dropped whole.
    std::string name = "C:\\" + std::string(174, 'E') + "\x83\x41";
    std::string winIni = "[Extensions]\r\ntxt=" + name + "\r\n";
    EXPECT_EQ(EditorFromWinIni(&winIni), text::Lower(name));
    // 3 + 175 + 2 = 180 bytes, one over the 179 that fit. A cut at 179 would keep the first byte
    // of "ア" without its second, so 178 bytes are expected.
    std::string longer = "C:\\" + std::string(175, 'E') + "\x83\x41";
    winIni = "[Extensions]\r\ntxt=" + longer + "\r\n";
    EXPECT_EQ(EditorFromWinIni(&winIni), text::Lower(longer.substr(0, 178)));
}

}  // namespace
}  // namespace tolmi
