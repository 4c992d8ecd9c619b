/*
 * Exercises the round trip between tolmi.ini and the window model: settings are read into a model,
 * fields are changed as a user would change them, and SaveSettings decides key by key what goes
 * back. Each test gets a fresh temporary directory that plays drive C:, so no file carries over
 * from one test to the next. The instance count, set on the model before loading, picks the role:
 * 1 is the first copy, which owns the window position, the backup flags and [Store], while higher
 * counts are later copies that leave those alone. Results are checked by reading single keys
 * through the same Profile, by splitting the raw file into lines, or by loading again. The last
 * test repeats the cycle with twenty processes sharing one file.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Environment.h"
#include "app/MainWindowModel.h"
#include "app/Settings.h"
#include "app/WindowView.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "tests/RandomBytes.h"
#include "tests/SettingsLoad.h"
#include "tests/TempDir.h"

// POSIX leaves the declaration of environ to the program. It has to stand outside the namespace,
// or it would name a different variable from the C library's.
extern char** environ;

namespace tolmi {
namespace {

// Listed in the order of the digits in BackupFlags and of the entries in systemFiles: config,
// autoexec, win, system.
constexpr Tick kBackupTicks[] = {Tick::BkupConfig, Tick::BkupAutoexec, Tick::BkupWinIni,
                                 Tick::BkupSystemIni};

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::RandomBytes;
using testing::ReadAsLoadStepDoes;
using testing::TempDir;
using namespace std::string_literals;

// Both sizes count 15 units to the pixel, which gives 15360 by 11520. The frame added in the edge
// test follows the same scale: 60 units for four pixels, 180 for twelve.
constexpr int kScreenWidth = 1024 * 15;
constexpr int kScreenHeight = 768 * 15;
// Returned by Value() for an absent key, so that a missing key can be told from one stored empty.
// Some case tables also use it to mean that the key is left out of the file, so it must stay a
// text that no test stores.
const std::string kMissing = "<missing>";

// Program in C:\TOOLS, Windows in C:\WINDOWS, both on a fixed C: in a temporary directory.
class SettingsTest : public ::testing::Test {
  protected:
    // Drives() is called before the object is complete. That works because it touches nothing but
    // tmp, which has been constructed by then.
    SettingsTest() : fs(Drives()), profile(fs) {
        tmp.Dir("c/TOOLS");
        tmp.Dir("c/WINDOWS");
    }

    DriveTable Drives() {
        DriveTable drives = tmp.Drives();
        return drives;
    }

    // The host's name for the file that Value() opens as C:\TOOLS\tolmi.ini. The two spellings
    // must be changed together, or the checks would look at a different file from the one written.
    std::string IniHost() const { return tmp / "c/TOOLS/tolmi.ini"; }
    // The bytes are passed on as given, so callers supply their own line ends. Some tests depend
    // on this to store LF endings, NUL bytes or no final line end.
    void WriteIni(const std::string& bytes) const { tmp.File("c/TOOLS/tolmi.ini", bytes); }
    void WriteWinIni(const std::string& bytes) const { tmp.File("c/WINDOWS/WIN.INI", bytes); }

    // The screen size has to be in the model before anything is read, because the default position
    // is worked out from it.
    MainWindowModel NewModel(int instanceCount = 1) const {
        MainWindowModel model;
        model.paths.instanceCount = instanceCount;
        model.frame.screenWidth = kScreenWidth;
        model.frame.screenHeight = kScreenHeight;
        return model;
    }

    // The reading half of the load step, in its order.
    MainWindowModel Load(int instanceCount = 1, WindowState state = WindowState::Normal) const {
        MainWindowModel model = NewModel(instanceCount);
        // Set before reading, since a minimised or maximised window is not moved at load.
        model.frame.windowState = state;
        ReadAsLoadStepDoes(model, fs, profile, "C:\\TOOLS");
        return model;
    }

    // Reads through the Profile under test. The size of 4096 is well above the loader's own
    // limits, so a 200-byte editor command or a 100-byte pattern comes back whole here even though
    // Load() shortens it.
    std::string Value(const std::string& section, const std::string& key) const {
        return profile.GetPrivateProfileString(section, key, kMissing, 4096,
                                               "C:\\TOOLS\\tolmi.ini");
    }

    // Every key=value line of the file, keyed "Section/Key"; repeated keys are counted.
    std::multimap<std::string, std::string> Lines() const {
        std::multimap<std::string, std::string> out;
        // The file is read raw instead of through the Profile, because a lookup by key could not
        // show that a key had been written twice.
        std::istringstream in(TempDir::Read(IniHost()));
        std::string line, section;
        while (std::getline(in, line)) {
            // getline splits at the line feed and leaves the carriage return, which would
            // otherwise end up in the value.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            if (line.front() == '[') {
                // For "[Tolmi]" the bracket is found at 6, so five characters are taken from
                // position 1. Without a closing bracket the length becomes huge and substr takes
                // the rest of the line.
                section = line.substr(1, line.find(']') - 1);
                continue;
            }
            // The first equals sign divides key from value, so a value may contain more of them.
            // Lines without one, such as comments, are passed over.
            auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            out.emplace(section + "/" + line.substr(0, eq), line.substr(eq + 1));
        }
        return out;
    }

    // Must stay the first member: members are constructed in the order of declaration, fs is built
    // from Drives(), which needs tmp, and profile is built from fs.
    TempDir tmp;
    FileSystem fs;
    Profile profile;
};

// Pins down the complete set of defaults and then the exact file that a first close produces.
TEST_F(SettingsTest, FirstStartWithoutFile) {
    MainWindowModel model = Load();
    // Half of the free width goes to the left, giving 5212, but only a third of the free height
    // goes above, giving 2560. These are the numbers that the saved file must show further down.
    EXPECT_EQ(model.frame.left, (kScreenWidth - WindowFrame::kClientWidth) / 2);
    EXPECT_EQ(model.frame.top, (kScreenHeight - WindowFrame::kClientHeight) / 3);
    EXPECT_FALSE(model.options.logAtStop);
    EXPECT_FALSE(model.options.minimizeWhileRunning);
    for (Tick tick : kBackupTicks) {
        EXPECT_FALSE(ViewOf(model).Item(tick).checked);
        EXPECT_TRUE(ViewOf(model).Item(tick).enabled);
    }
    EXPECT_EQ(model.paths.backupExtension, "BAK");
    EXPECT_EQ(model.paths.systemFiles[2].backupPath, "C:\\TOOLS\\win.BAK");
    EXPECT_EQ(model.paths.editorCommand, "notepad.exe");
    // The editor command came from a default, so it does not count as changed and the save below
    // writes no EditProgCmd.
    EXPECT_FALSE(model.paths.editorChanged);
    EXPECT_EQ(model.paths.logFileName, "TOLMILOG.TXT");
    EXPECT_EQ(model.paths.logFilePath, "C:\\TOOLS\\TOLMILOG.TXT");
    EXPECT_THAT(model.input.patterns, ElementsAre("c:\\windows\\*.ini"));
    EXPECT_EQ(model.input.patternText, "");
    EXPECT_FALSE(std::filesystem::exists(IniHost()));  // reading writes nothing

    SaveSettings(model, profile);
    // Besides the absent [Store] section, there is no key for the editor, the backup extension,
    // the log file name, the language or the window size. Those stay out of the file as long as
    // they hold defaults.
    std::multimap<std::string, std::string> expected = {
        {"Window/PosX", "5212"},       {"Window/PosY", "2560"},
        {"Tolmi/SaveLog", "0"},        {"Tolmi/BreakIcon", "0"},
        {"Tolmi/BackupFlags", "0000"}, {"Tolmi/SearchDir1", "c:\\windows\\*.ini"},
    };
    // A multimap keeps repeated keys, so this comparison also fails if a key is written twice.
    EXPECT_EQ(Lines(), expected);
    // Byte for byte: the run store's section is not there until the user changes it.
    EXPECT_EQ(TempDir::Read(IniHost()),
              "[Window]\r\nPosX=5212\r\nPosY=2560\r\n\r\n[Tolmi]\r\nSaveLog=0\r\nBreakIcon=0\r\n"
              "BackupFlags=0000\r\nSearchDir1=c:\\windows\\*.ini\r\n");
}

// The run store's switches come from [Store] and go back only once the user changed them;
// its limits are read (a value that is no whole number gives the default) and never
// written.
TEST_F(SettingsTest, StoreSettingsWrittenOnlyOnceChanged) {
    // With no file, copies are kept, contents are not compared, and the limits are 1 MiB for a
    // file, 64 MiB for a run and 1024 files.
    MainWindowModel model = Load();
    EXPECT_TRUE(model.options.keepCopies && ViewOf(model).Item(Tick::KeepCopies).enabled);
    EXPECT_TRUE(!model.options.compareContent && ViewOf(model).Item(Tick::CompareContent).enabled);
    EXPECT_EQ(model.paths.storeLimits.perFile, 1024u * 1024);
    EXPECT_EQ(model.paths.storeLimits.perRun, 64u * 1024 * 1024);
    EXPECT_EQ(model.paths.storeLimits.files, 1024u);

    // Changed and changed back: nothing to write.
    model.options.keepCopies = false;
    model.options.keepCopies = true;
    // This one ends up different from what was loaded, so the save creates [Store] with this
    // single key. What counts is the value at the save against the value at the load, not whether
    // the switch was touched.
    model.options.compareContent = true;
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Store", "CompareContent"), "1");
    EXPECT_EQ(Value("Store", "KeepCopies"), kMissing);
    EXPECT_EQ(Value("Store", "FileLimit"), kMissing);
    EXPECT_EQ(Value("Store", "RunFiles"), kMissing);

    // The second round starts from a file that already holds CompareContent=1. Changing the other
    // switch must add its key and leave this one standing.
    model = Load();
    EXPECT_TRUE(model.options.compareContent);
    model.options.keepCopies = false;
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Store", "KeepCopies"), "0");
    EXPECT_EQ(Value("Store", "CompareContent"), "1");
    EXPECT_FALSE(Load().options.keepCopies);

    // One text goes into all three limit keys, and the number listed is the expected limit for a
    // file. Blanks around a number are accepted and 0 is a real limit. A sign, trailing letters or
    // a number beyond 64 bits gives the default instead of a partial or wrapped value.
    const struct {
        const char* value;
        std::uint64_t read;
    } limits[] = {
        {"4096", 4096},
        {" 100 ", 100},
        {"0", 0},
        {"abc", 1024 * 1024},
        {"-1", 1024 * 1024},
        {"12kb", 1024 * 1024},
        {"99999999999999999999", 1024 * 1024},
        {"", 1024 * 1024},
    };
    for (const auto& l : limits) {
        WriteIni("[Store]\r\nFileLimit="s + l.value + "\r\nRunLimit=" + l.value +
                 "\r\nRunFiles=" + l.value + "\r\n");
        model = Load();
        // 1 MiB doubles as the sign that the default was taken, and the other two limits then have
        // defaults of their own. A row that stores 1048576 as a real value would therefore be
        // misjudged.
        const bool defaulted = l.read == 1024 * 1024;
        EXPECT_EQ(model.paths.storeLimits.perFile, l.read) << l.value;
        EXPECT_EQ(model.paths.storeLimits.perRun, defaulted ? 64u * 1024 * 1024 : l.read)
            << l.value;
        EXPECT_EQ(model.paths.storeLimits.files, defaulted ? 1024u : l.read) << l.value;
        SaveSettings(model, profile);
        // The stored text survives the save even where it was no number. It is compared without
        // outer blanks because the profile read strips them: " 100 " comes back as "100".
        EXPECT_EQ(Value("Store", "FileLimit"), text::TrimRight(text::TrimLeft(l.value)));
        EXPECT_EQ(Value("Store", "RunFiles"), text::TrimRight(text::TrimLeft(l.value)));
    }
}

// The windows' language: a key of its own, read leniently and written only once changed,
// also by a later copy (it is no setting of the first copy's files).
TEST_F(SettingsTest, LanguageWrittenOnlyOnceChanged) {
    MainWindowModel model = Load();
    EXPECT_EQ(model.language.shown, Language::Japanese);
    EXPECT_TRUE(ViewOf(model).mnuJapanese.checked && !ViewOf(model).mnuEnglish.checked);
    // Switched and switched back before the save, so the language equals the loaded one and no key
    // appears.
    model.language.shown = Language::English;
    model.language.shown = Language::Japanese;
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Tolmi", "Language"), kMissing);

    model.language.shown = Language::English;
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Tolmi", "Language"), "en");
    // A later copy takes over the stored language and, unlike the position or [Store], may also
    // write it. Japanese is the default, yet it is written here because it differs from the loaded
    // English.
    model = Load(2);
    EXPECT_EQ(model.language.shown, Language::English);
    EXPECT_TRUE(ViewOf(model).mnuEnglish.checked && !ViewOf(model).mnuJapanese.checked);
    model.language.shown = Language::Japanese;
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Tolmi", "Language"), "ja");

    // Case and trailing blanks do not matter, but the whole word must match: "EN " is English,
    // while "english" falls back to Japanese just as "fr" does.
    const struct {
        const char* value;
        Language read;
    } values[] = {
        {"en", Language::English}, {"EN ", Language::English}, {"ja", Language::Japanese},
        {"fr", Language::Japanese}, {"", Language::Japanese},   {"english", Language::Japanese},
    };
    for (const auto& v : values) {
        WriteIni("[Tolmi]\r\nLanguage="s + v.value + "\r\n");
        model = Load();
        EXPECT_EQ(model.language.shown, v.read) << v.value;
        // Unchanged, the key stays exactly as the user wrote it.
        SaveSettings(model, profile);
        EXPECT_EQ(Value("Tolmi", "Language"), text::TrimRight(v.value)) << v.value;
    }
}

// A later copy keeps no copies: the two switches are greyed and unticked, [Store] is
// neither read nor written.
TEST_F(SettingsTest, LaterCopiesLeaveTheStoreSettings) {
    // Both switches are stored as on, so the unticked items checked below come from the copy's
    // role and not from the file.
    WriteIni("[Store]\r\nKeepCopies=1\r\nCompareContent=1\r\n");
    MainWindowModel model = Load(2);
    for (Tick tick : {Tick::KeepCopies, Tick::CompareContent}) {
        EXPECT_FALSE(ViewOf(model).Item(tick).checked);
        EXPECT_FALSE(ViewOf(model).Item(tick).enabled);
    }
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Store", "KeepCopies"), "1");
    EXPECT_EQ(Value("Store", "CompareContent"), "1");
}

// The stored command wins although WIN.INI names another program for txt files. WIN.INI is the
// fallback, as the test with an empty EditProgCmd shows.
TEST_F(SettingsTest, ReadIsUnaffectedByWinIniWhenEditorStored) {
    WriteWinIni("[Extensions]\r\ntxt=notepad.exe ^.txt\r\n");
    WriteIni("[Tolmi]\r\nEditProgCmd=C:\\HIDEMARU\\HIDEMARU.EXE\r\n");
    EXPECT_EQ(Load().paths.editorCommand, "C:\\HIDEMARU\\HIDEMARU.EXE");
}

// Each later copy is shifted by 240 units per step from the stored position, so that the windows
// do not cover each other. For copy 3 that is 300 + 2 * 240 = 780 and 200 + 480 = 680.
TEST_F(SettingsTest, LaterCopiesAreOffsetAndLeaveWindowAndBackupKeys) {
    struct Case {
        int instanceCount, left, top;
    };
    for (const Case& c : {Case{2, 540, 440}, Case{3, 780, 680}}) {
        const std::string ini =
            "[Window]\r\nPosX=300\r\nPosY=200\r\n[Tolmi]\r\nBackupFlags=1111\r\n"
            "BackupExtensions=OLD\r\nSearchDir1=c:\\a\\*.ini\r\n";
        // Written anew for each case, because the save at the end of the previous round turned the
        // pattern list and added keys.
        WriteIni(ini);
        MainWindowModel model = Load(c.instanceCount);
        EXPECT_EQ(model.frame.left, c.left);
        EXPECT_EQ(model.frame.top, c.top);
        for (Tick tick : kBackupTicks) {
            EXPECT_FALSE(ViewOf(model).Item(tick).checked);
            EXPECT_FALSE(ViewOf(model).Item(tick).enabled);
        }
        // The stored extension OLD is not taken over and the system file records stay blank, so a
        // later copy has no backup paths at all. The log path is still formed, since every copy
        // may save a log.
        EXPECT_EQ(model.paths.backupExtension, "");
        for (const auto& record : model.paths.systemFiles) {
            EXPECT_EQ(record.path, "");
            EXPECT_EQ(record.backupPath, "");
        }
        EXPECT_EQ(model.paths.logFilePath, "C:\\TOOLS\\TOLMILOG.TXT");
        EXPECT_THAT(model.input.patterns, ElementsAre("c:\\a\\*.ini"));

        // Moved and with ticks set behind the greyed items: still nothing of that is saved.
        model.frame.left = 1000;
        model.frame.top = 1000;
        model.options.backup.fill(true);
        model.options.logAtStop = true;
        model.input.patterns.push_back("c:\\b\\*.ini");
        // The save does happen: the switches and the pattern list go to the file, while the
        // position and BackupFlags keep the values of the first copy.
        SaveSettings(model, profile);
        EXPECT_EQ(Value("Window", "PosX"), "300");
        EXPECT_EQ(Value("Window", "PosY"), "200");
        EXPECT_EQ(Value("Tolmi", "BackupFlags"), "1111");
        EXPECT_EQ(Value("Tolmi", "SaveLog"), "1");
        EXPECT_EQ(Value("Tolmi", "BreakIcon"), "0");
        // The list was a, b in memory and is written from its end, so the added pattern takes
        // SearchDir1.
        EXPECT_EQ(Value("Tolmi", "SearchDir1"), "c:\\b\\*.ini");
        EXPECT_EQ(Value("Tolmi", "SearchDir2"), "c:\\a\\*.ini");
        EXPECT_EQ(Value("Tolmi", "EditProgCmd"), kMissing);
    }
}

// The offset applies to a worked-out position as well as to a stored one, giving 5452 and 2800.
TEST_F(SettingsTest, LaterCopyWithoutStoredPositionIsOffsetFromTheDefault) {
    MainWindowModel model = Load(2);
    EXPECT_EQ(model.frame.left, 5212 + 240);
    EXPECT_EQ(model.frame.top, 2560 + 240);
}

// Only an edge without a stored value follows the window's outer size once its frame is
// known; a stored edge, even one equal to the default, stays.
TEST_F(SettingsTest, DefaultedEdgesArePlacedAgainByTheOuterSize) {
    struct Case {
        std::string ini;
        bool leftDefaulted, topDefaulted;
    };
    // The last row stores exactly the default numbers, which shows that the flags record where a
    // value came from and not what it is.
    const Case cases[] = {
        {"", true, true},
        {"[Window]\r\nPosX=300\r\n", false, true},
        {"[Window]\r\nPosY=\r\n", true, true},  // present but empty: the default
        {"[Window]\r\nPosX=5212\r\nPosY=2560\r\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // Removes the file left by the previous row. The first row then runs with no file at all,
        // not with an empty one.
        std::filesystem::remove(IniHost());
        if (!c.ini.empty()) WriteIni(c.ini);
        // A second copy is used so that the 240 offset is in play. Placing an edge again must add
        // it once more to the new default, neither losing nor doubling it.
        MainWindowModel model = Load(2);
        EXPECT_EQ(model.frame.leftDefaulted, c.leftDefaulted);
        EXPECT_EQ(model.frame.topDefaulted, c.topDefaulted);
        const int left = model.frame.left;
        const int top = model.frame.top;
        model.frame.width += 60;  // the frame, four pixels wide and twelve high
        model.frame.height += 180;
        // With 60 more in width a defaulted left edge moves back by 30, half of it. With 180 more
        // in height a defaulted top edge moves up by 60, a third of it.
        PlaceDefaultedEdges(model);
        EXPECT_EQ(model.frame.left,
                  c.leftDefaulted ? (kScreenWidth - model.frame.width) / 2 + 240 : left);
        EXPECT_EQ(model.frame.top,
                  c.topDefaulted ? (kScreenHeight - model.frame.height) / 3 + 240 : top);
    }
}

TEST_F(SettingsTest, MinimisedOrMaximisedWindowKeepsStoredPosition) {
    for (WindowState state : {WindowState::Minimized, WindowState::Maximized}) {
        WriteIni("[Window]\r\nPosX=300\r\nPosY=200\r\n");
        MainWindowModel model = Load(1, state);
        // The model's initial 0 is still there although the file says 300.
        EXPECT_EQ(model.frame.left, 0);  // not moved at load either
        model.frame.left = 4000;
        model.frame.top = 4000;
        SaveSettings(model, profile);
        EXPECT_EQ(Value("Window", "PosX"), "300");
        EXPECT_EQ(Value("Window", "PosY"), "200");
        // Shows that the save ran and left out just the position. Without this line a save that
        // did nothing would pass too.
        EXPECT_EQ(Value("Tolmi", "SaveLog"), "0");
    }
}

// The window's size is kept only once the user has changed it: a close at the size it
// opened with writes no size, a changed one writes both keys, and a kept size comes back
// (moving the default position with it) and is written again, also when back at the
// design's size. A later copy never writes it, nor a maximised window.
TEST_F(SettingsTest, AChangedSizeIsKeptInKeysOfItsOwn) {
    {
        // The size is untouched, so neither key is written.
        MainWindowModel model = Load();
        EXPECT_FALSE(model.frame.sizeStored);
        SaveSettings(model, profile);
        EXPECT_EQ(Value("Window", "ClientWidth"), kMissing);
        EXPECT_EQ(Value("Window", "ClientHeight"), kMissing);
    }
    {
        // Both models here have a changed width. The copy's role stops the first from writing it
        // and the window state stops the second.
        MainWindowModel later = Load(2);
        later.frame.clientWidth = 9000;
        SaveSettings(later, profile);
        EXPECT_EQ(Value("Window", "ClientWidth"), kMissing);
        MainWindowModel maximised = Load(1, WindowState::Maximized);
        maximised.frame.clientWidth = 9000;
        SaveSettings(maximised, profile);
        EXPECT_EQ(Value("Window", "ClientWidth"), kMissing);
    }
    {
        MainWindowModel model = Load();
        model.frame.clientWidth = 7500;
        SaveSettings(model, profile);
        EXPECT_EQ(Value("Window", "ClientWidth"), "7500");
        // Only the width was changed, but the height is written with it, because a size is
        // accepted on reading only when both keys are there.
        EXPECT_EQ(Value("Window", "ClientHeight"), std::to_string(WindowFrame::kClientHeight));
    }
    // Built by hand instead of through Load(), so that the outer width before reading can be noted
    // for the comparison below.
    MainWindowModel again = NewModel(1);
    const int frameWidth = again.frame.width;
    ReadAsLoadStepDoes(again, fs, profile, "C:\\TOOLS");
    EXPECT_TRUE(again.frame.sizeStored);
    EXPECT_EQ(again.frame.clientWidth, 7500);
    // Reading a kept size changes the outer width by the same amount as the client width, so
    // whatever the frame adds stays the same.
    EXPECT_EQ(again.frame.width, frameWidth + 7500 - WindowFrame::kClientWidth);
    // Back at the design's size the keys are still written, because sizeStored was set at load.
    // Skipping them would leave 7500 in the file and bring the old width back at the next start.
    again.frame.clientWidth = WindowFrame::kClientWidth;
    SaveSettings(again, profile);
    EXPECT_EQ(Value("Window", "ClientWidth"), std::to_string(WindowFrame::kClientWidth));

    // The default position is worked out from the kept size.
    WriteIni("[Window]\r\nClientWidth=7500\r\nClientHeight=6000\r\n");
    MainWindowModel sized = Load();
    EXPECT_EQ(sized.frame.left, (kScreenWidth - sized.frame.width) / 2);
    EXPECT_EQ(sized.frame.top, (kScreenHeight - sized.frame.height) / 3);
    // What the outer width had beyond the client width before loading is expected on top of the
    // kept height of 6000 as well.
    EXPECT_EQ(sized.frame.height, frameWidth - WindowFrame::kClientWidth + 6000);

    // Half a size is none.
    WriteIni("[Window]\r\nClientWidth=7500\r\n");
    EXPECT_FALSE(Load().frame.sizeStored);
    EXPECT_EQ(Load().frame.clientWidth, WindowFrame::kClientWidth);
}

// A negative number is a real position, not a sign for a missing key. The second copy adds its
// offset to it: -120 + 240 = 120 and -45 + 240 = 195.
TEST_F(SettingsTest, NegativePositionWrittenAndReadBack) {
    MainWindowModel model = Load();
    model.frame.left = -120;
    model.frame.top = -45;
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Window", "PosX"), "-120");
    EXPECT_EQ(Value("Window", "PosY"), "-45");
    MainWindowModel again = Load();
    EXPECT_EQ(again.frame.left, -120);
    EXPECT_EQ(again.frame.top, -45);
    MainWindowModel second = Load(2);
    EXPECT_EQ(second.frame.left, 120);
    EXPECT_EQ(second.frame.top, 195);
}

// Positions are 16-bit: values and sums beyond that range stop at its edge instead of
// wrapping round to the far side.
TEST_F(SettingsTest, PositionsStayInSixteenBits) {
    struct Case {
        std::string posX, posY;
        int instanceCount, left, top;
    };
    // In the first row 32700 + 480 = 33180 stops at 32767. The third row shows that the stored
    // value is limited before the offset is added: -99999 becomes -32768, and 19 * 240 = 4560 on
    // top gives -28208. Limiting only the sum would give -32768. Text counts up to its first
    // non-digit, so "12junk" is 12 and "junk" is 0.
    const std::vector<Case> cases = {
        {"32700", "32767", 3, 32767, 32767},
        {"-32768", "-40000", 1, -32768, -32768},
        {"99999", "-99999", 20, 32767, -32768 + 19 * 240},
        {"junk", "12junk", 1, 0, 12},
    };
    for (const auto& c : cases) {
        WriteIni("[Window]\r\nPosX=" + c.posX + "\r\nPosY=" + c.posY + "\r\n");
        MainWindowModel model = Load(c.instanceCount);
        EXPECT_EQ(model.frame.left, c.left) << c.posX;
        EXPECT_EQ(model.frame.top, c.top) << c.posY;
    }

    // A very large screen: the default is worked out before it is held to 16 bits.
    std::filesystem::remove(IniHost());
    // The steps are called singly, since Load() has the normal screen size fixed.
    // FormProgramDirectory comes before the reading because ReadWindowPosition is given no path of
    // its own and depends on the model for it.
    MainWindowModel model = NewModel();
    FormProgramDirectory(model, "C:\\TOOLS");
    model.frame.screenWidth = 3840 * 15;
    model.frame.screenHeight = 7680 * 15;
    ReadWindowPosition(model, profile);
    EXPECT_EQ(model.frame.left, (3840 * 15 - WindowFrame::kClientWidth) / 2);
    // A third of the free height of this screen, which is 115200 units high, is about 37000 and so
    // stops at the edge. Limiting the screen height first would have given a position under 11000.
    EXPECT_EQ(model.frame.top, 32767);
}

TEST_F(SettingsTest, OnlyOneTicksAnOption) {
    struct Case {
        std::string value;
        bool ticked;
    };
    // The value is read as a leading whole number and compared with 1, so "1x" and "01" tick the
    // option while 2 and -1 do not.
    const std::vector<Case> cases = {{"1", true},    {"0", false}, {"2", false}, {"-1", false},
                                     {"yes", false}, {"", false},  {"1x", true}, {"01", true}};
    for (const auto& c : cases) {
        WriteIni("[Tolmi]\r\nSaveLog=" + c.value + "\r\nBreakIcon=" + c.value + "\r\n");
        MainWindowModel model = Load();
        EXPECT_EQ(model.options.logAtStop, c.ticked) << c.value;
        EXPECT_EQ(model.options.minimizeWhileRunning, c.ticked) << c.value;
    }
    // The two switches get opposite values here, so that mixing up their keys would show, both on
    // reading and on writing.
    WriteIni("[Tolmi]\r\nSaveLog=1\r\nBreakIcon=0\r\n");
    MainWindowModel model = Load();
    EXPECT_TRUE(model.options.logAtStop);
    EXPECT_FALSE(model.options.minimizeWhileRunning);
    model.options.logAtStop = false;
    model.options.minimizeWhileRunning = true;
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Tolmi", "SaveLog"), "0");
    EXPECT_EQ(Value("Tolmi", "BreakIcon"), "1");
}

TEST_F(SettingsTest, BackupFlagsDigitByDigit) {
    struct Case {
        std::string stored;  // kMissing: no key
        std::string ticks;
    };
    // Each place stands for one file and is ticked by the digit 1 alone; missing places are off
    // and extra ones are ignored. "2913" gives "0010", since only its third character is a 1.
    const std::vector<Case> cases = {
        {kMissing, "0000"}, {"1", "1000"},    {"x1", "0100"},   {"", "0000"},
        {"11111", "1111"},  {"0101", "0101"}, {"2913", "0010"},
    };
    for (const auto& c : cases) {
        WriteIni(c.stored == kMissing ? "[Tolmi]\r\n"
                                      : "[Tolmi]\r\nBackupFlags=" + c.stored + "\r\n");
        MainWindowModel model = Load();
        std::string ticks;
        for (bool ticked : model.options.backup) ticks += ticked ? '1' : '0';
        EXPECT_EQ(ticks, c.ticks) << c.stored;
        SaveSettings(model, profile);
        // The save writes four clean digits whatever was stored, so "1" becomes "1000" and "x1"
        // becomes "0100".
        EXPECT_EQ(Value("Tolmi", "BackupFlags"), c.ticks) << c.stored;
    }
}

TEST_F(SettingsTest, BackupExtensionAsStoredWithinThreeBytes) {
    struct Case {
        std::string stored, extension;
    };
    // An extension stored empty stays empty and leaves the backup path ending in a dot; only a
    // missing key gives BAK. The limit counts bytes, so "A" with one two-byte character just fits.
    const std::vector<Case> cases = {
        {kMissing, "BAK"},
        {"OLD", "OLD"},
        {"BACKUP", "BAC"},
        {"", ""},
        {"old", "old"},
        // "ア" and "イ" are two bytes each: the second does not fit and is dropped whole.
        {"\x83\x41\x83\x43", "\x83\x41"},
        {"A\x83\x41", "A\x83\x41"},
    };
    for (const auto& c : cases) {
        WriteIni(c.stored == kMissing ? "" : "[Tolmi]\r\nBackupExtensions=" + c.stored + "\r\n");
        const std::string before = Value("Tolmi", "BackupExtensions");
        MainWindowModel model = Load();
        EXPECT_EQ(model.paths.backupExtension, c.extension) << c.stored;
        EXPECT_EQ(model.paths.systemFiles[0].backupPath, "C:\\TOOLS\\config." + c.extension);
        EXPECT_EQ(model.paths.systemFiles[3].backupPath, "C:\\TOOLS\\system." + c.extension);
        SaveSettings(model, profile);
        // The key is left alone by the save, so a stored "BACKUP" stays in the file although the
        // program works with "BAC".
        EXPECT_EQ(Value("Tolmi", "BackupExtensions"), before);
    }
}

TEST_F(SettingsTest, EditorCommandEmptyIsMissing) {
    WriteWinIni("[Extensions]\r\ntxt=WRITE.EXE\r\n");
    struct Case {
        std::string ini, command;
    };
    // The limit is 179 bytes. The two-byte character would take bytes 179 and 180, so it is
    // dropped whole and 178 bytes remain.
    const std::string longCommand = std::string(178, 'e') + "\x83\x41";  // 180 bytes
    // Missing, empty and blank all fall back to the WIN.INI entry, which is put into lower case. A
    // stored command keeps its case and loses just the trailing blanks.
    const std::vector<Case> cases = {
        {"", "write.exe"},
        {"[Tolmi]\r\nEditProgCmd=\r\n", "write.exe"},
        {"[Tolmi]\r\nEditProgCmd=    \r\n", "write.exe"},
        {"[Tolmi]\r\nEditProgCmd=C:\\HIDEMARU\\HIDEMARU.EXE\r\n", "C:\\HIDEMARU\\HIDEMARU.EXE"},
        {"[Tolmi]\r\nEditProgCmd=Edit.exe /l#line   \r\n", "Edit.exe /l#line"},
        {"[Tolmi]\r\nEditProgCmd=" + longCommand + "\r\n", std::string(178, 'e')},
    };
    for (const auto& c : cases) {
        WriteIni(c.ini);
        EXPECT_EQ(Load().paths.editorCommand, c.command) << c.ini;
    }
}

TEST_F(SettingsTest, EditorCommandWrittenOnlyWhenChanged) {
    MainWindowModel model = Load();
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Tolmi", "EditProgCmd"), kMissing);  // the default is not written

    // The flag alone causes the write, even though the command still equals the default.
    model.paths.editorChanged = true;  // OK pressed without a change
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Tolmi", "EditProgCmd"), "notepad.exe");

    // An empty command is written as an empty value, so the key exists but counts as missing at
    // the next load.
    model.paths.editorCommand = "";
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Tolmi", "EditProgCmd"), "");

    // Written whole, read back within 179 bytes.
    model.paths.editorCommand = std::string(200, 'x');
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Tolmi", "EditProgCmd"), std::string(200, 'x'));
    EXPECT_EQ(Load().paths.editorCommand, std::string(179, 'x'));
}

// A command in quotes (a path with blanks) is started the next time exactly as typed.
TEST_F(SettingsTest, EditorCommandComesBackAsTyped) {
    // The Windows profile call strips a matching pair of quotes around a whole value. The first
    // and third commands are enclosed that way, the second merely begins with a quote, and the
    // last has none. All four must come back unchanged.
    for (const std::string& typed : {"\"/opt/My Editor/ed\""s, "\"/opt/My Editor/ed\" -n#line"s,
                                     "'c:\\my ed\\ed.exe'"s, "notepad.exe"s}) {
        SCOPED_TRACE(typed);
        MainWindowModel model = Load();
        model.paths.editorCommand = typed;
        model.paths.editorChanged = true;
        SaveSettings(model, profile);
        EXPECT_EQ(Load().paths.editorCommand, typed);
        // And the next close without a change leaves it so.
        MainWindowModel again = Load();
        again.paths.editorChanged = true;
        SaveSettings(again, profile);
        EXPECT_EQ(Load().paths.editorCommand, typed);
    }
}

TEST_F(SettingsTest, LogFileNameAsStoredWithinTwelveBytes) {
    struct Case {
        std::string stored, name;
    };
    const std::string log6 = "\x83\x8D\x83\x4F\x83\x74\x83\x40\x83\x43\x83\x8B";  // ログファイル
    // Twelve bytes are kept. The six two-byte characters fill them exactly, so ".TXT" falls away.
    // With "A" in front, the sixth character would need bytes 12 and 13 and is dropped, leaving 11
    // bytes.
    const std::vector<Case> cases = {
        {kMissing, "TOLMILOG.TXT"},
        {"Run.log", "Run.log"},
        {"ABCDEFGHIJKLMN", "ABCDEFGHIJKL"},
        {log6 + ".TXT", log6},
        {"A" + log6, "A" + log6.substr(0, 10)},
        // An empty name would make the log path the program directory itself.
        {"", "TOLMILOG.TXT"},
        {"   ", "TOLMILOG.TXT"},
    };
    for (const auto& c : cases) {
        WriteIni(c.stored == kMissing ? "" : "[Tolmi]\r\nLogFileName=" + c.stored + "\r\n");
        const std::string before = Value("Tolmi", "LogFileName");
        MainWindowModel model = Load();
        EXPECT_EQ(model.paths.logFileName, c.name) << c.stored;
        EXPECT_EQ(model.paths.logFilePath, "C:\\TOOLS\\" + c.name) << c.stored;
        SaveSettings(model, profile);
        // The shortened or defaulted name is used for the run only and does not replace what the
        // user stored.
        EXPECT_EQ(Value("Tolmi", "LogFileName"), before);
    }
}

// Reading goes from SearchDir1 upwards and saving starts at the end of the list, so each load and
// save reverses the order and two of them restore it.
TEST_F(SettingsTest, PatternListTurnsRoundAtEveryClose) {
    WriteIni("[Tolmi]\r\nSearchDir1=A\r\nSearchDir2=B\r\nSearchDir3=C\r\n");
    MainWindowModel model = Load();
    EXPECT_THAT(model.input.patterns, ElementsAre("A", "B", "C"));
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Tolmi", "SearchDir1"), "C");
    EXPECT_EQ(Value("Tolmi", "SearchDir2"), "B");
    EXPECT_EQ(Value("Tolmi", "SearchDir3"), "A");

    model = Load();
    EXPECT_THAT(model.input.patterns, ElementsAre("C", "B", "A"));
    SaveSettings(model, profile);
    EXPECT_THAT(Load().input.patterns, ElementsAre("A", "B", "C"));
}

// New patterns are appended in memory, and because saving starts at the end, the newest one heads
// the list at the next start.
TEST_F(SettingsTest, NewPatternIsSavedFirst) {
    WriteIni("[Tolmi]\r\nSearchDir1=A\r\nSearchDir2=B\r\nSearchDir3=C\r\n");
    MainWindowModel model = Load();
    model.input.patterns.push_back("D");
    SaveSettings(model, profile);
    EXPECT_THAT(Load().input.patterns, ElementsAre("D", "C", "B", "A"));
}

TEST_F(SettingsTest, TenItemsSaveTheLastNine) {
    MainWindowModel model = Load();
    model.input.patterns.clear();
    for (int i = 1; i <= 10; ++i) model.input.patterns.push_back("p" + std::to_string(i));
    SaveSettings(model, profile);
    for (int k = 1; k <= 9; ++k) {
        // The last item goes to the first key, so key k holds item 11 - k: p10 in SearchDir1 down
        // to p2 in SearchDir9. The oldest item, p1, finds no key and is lost.
        EXPECT_EQ(Value("Tolmi", "SearchDir" + std::to_string(k)), "p" + std::to_string(11 - k));
    }
    EXPECT_EQ(Value("Tolmi", "SearchDir10"), kMissing);
    EXPECT_THAT(Load().input.patterns,
                ElementsAre("p10", "p9", "p8", "p7", "p6", "p5", "p4", "p3", "p2"));
}

TEST_F(SettingsTest, GapsCloseUpOnReading) {
    // The missing SearchDir2 is skipped, so the list has two items and the save writes two keys.
    // SearchDir3 is not cleared, which is why P3 appears twice at the next load.
    WriteIni("[Tolmi]\r\nSearchDir1=P1\r\nSearchDir3=P3\r\n");
    MainWindowModel model = Load();
    EXPECT_THAT(model.input.patterns, ElementsAre("P1", "P3"));
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Tolmi", "SearchDir1"), "P3");
    EXPECT_EQ(Value("Tolmi", "SearchDir2"), "P1");
    EXPECT_EQ(Value("Tolmi", "SearchDir3"), "P3");  // untouched
    EXPECT_THAT(Load().input.patterns, ElementsAre("P3", "P1", "P3"));

    // A missing or blank SearchDir1 gives the default pattern, while other blank keys add nothing.
    // Trailing blanks are cut, so "Y  " becomes "Y".
    WriteIni("[Tolmi]\r\nSearchDir2=X\r\nSearchDir5=   \r\nSearchDir9=Y  \r\n");
    EXPECT_THAT(Load().input.patterns, ElementsAre("c:\\windows\\*.ini", "X", "Y"));

    WriteIni("[Tolmi]\r\nSearchDir1=   \r\n");
    EXPECT_THAT(Load().input.patterns, ElementsAre("c:\\windows\\*.ini"));
}

TEST_F(SettingsTest, EmptyItemUsesUpItsKey) {
    WriteIni("[Tolmi]\r\nSearchDir1=old1\r\nSearchDir2=old2\r\nSearchDir3=old3\r\n");
    MainWindowModel model = Load();
    // From the end, "last" goes to key 1, the empty item passes over key 2 without writing it, and
    // "first" goes to key 3. The old value of key 2 therefore remains in the file.
    model.input.patterns = {"first", "", "last"};
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Tolmi", "SearchDir1"), "last");
    EXPECT_EQ(Value("Tolmi", "SearchDir2"), "old2");
    EXPECT_EQ(Value("Tolmi", "SearchDir3"), "first");
}

TEST_F(SettingsTest, LongPatternComesBackShortened) {
    MainWindowModel model = Load();
    // Three bytes of drive, 93 of directory and four of file name make 100. The file receives all
    // of them, while reading keeps the first 79.
    std::string pattern = "c:\\" + std::string(93, 'd') + "\\*.i";
    ASSERT_EQ(pattern.size(), 100u);
    model.input.patterns = {pattern};
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Tolmi", "SearchDir1"), pattern);
    EXPECT_THAT(Load().input.patterns, ElementsAre(pattern.substr(0, 79)));

    // 78 bytes and "表" (0x95 0x5C): the character does not fit and is dropped whole.
    std::string dbcs = std::string(78, 'a') + "\x95\x5C";
    // The second pattern is one byte shorter, so its two-byte character ends exactly at byte 79
    // and is kept. The second byte of that character is also the code of a backslash and must not
    // be taken for one.
    WriteIni("[Tolmi]\r\nSearchDir1=" + dbcs + "\r\nSearchDir2=" + dbcs.substr(1) + "\r\n");
    EXPECT_THAT(Load().input.patterns, ElementsAre(std::string(78, 'a'), dbcs.substr(1)));
}

TEST_F(SettingsTest, OtherKeysSurviveASave) {
    WriteIni(
        "; settings\r\n[Other]\r\nKeep=this\r\n[Tolmi]\r\nUnknown=value\r\n"
        "SearchDir1=A\r\n[Window]\r\nPosX=1\r\n");
    MainWindowModel model = Load();
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Other", "Keep"), "this");
    EXPECT_EQ(Value("Tolmi", "Unknown"), "value");
    EXPECT_EQ(Value("Tolmi", "SearchDir1"), "A");
    // Comments have no key to look up, so the raw bytes are searched instead.
    EXPECT_NE(TempDir::Read(IniHost()).find("; settings\r\n"), std::string::npos);
}

// Damaged files: loading never crashes, and a save keeps the keys it does not write.
TEST_F(SettingsTest, DamagedFilesNeverLoseOtherKeys) {
    // Arbitrary bytes may hold brackets, equals signs and line ends anywhere, so the sections
    // written around them must still be found.
    const std::string garbage = RandomBytes(4711, 16384);
    const std::string keep = "[Other]\r\nKeep=this\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> patterns;  // what the load must list
    };
    // In the row with NUL bytes the s suffix matters: a plain literal would end at the first NUL
    // and lose the SearchDir1 line behind it.
    const std::vector<Case> cases = {
        {"empty", "", {"c:\\windows\\*.ini"}},
        {"only the other section", keep, {"c:\\windows\\*.ini"}},
        {"binary garbage",
         keep + "[Junk]\r\n" + garbage + "\r\n[Tolmi]\r\nSearchDir1=G\r\n",
         {"G"}},
        {"line over 64 KiB",
         keep + "[Tolmi]\r\nLong=" + std::string(70 * 1024, 'L') + "\r\nSearchDir1=L\r\n",
         {"L"}},
        {"no final line end", keep + "[Tolmi]\r\nSearchDir1=N", {"N"}},
        {"LF line ends", "[Other]\nKeep=this\n[Tolmi]\nSearchDir1=F\n", {"F"}},
        {"NUL bytes", keep + "[Tolmi]\r\nX=\0\0\0\r\nSearchDir1=Z\r\n"s, {"Z"}},
    };
    for (const auto& c : cases) {
        WriteIni(c.bytes);
        MainWindowModel model = Load();
        EXPECT_EQ(model.input.patterns, c.patterns) << c.what;
        model.input.patterns.push_back("new");
        SaveSettings(model, profile);
        // The empty file has no [Other] section, so there is nothing to keep in that row.
        if (c.bytes.find("Keep") != std::string::npos) {
            EXPECT_EQ(Value("Other", "Keep"), "this") << c.what;
        }
        EXPECT_EQ(Value("Tolmi", "SearchDir1"), "new") << c.what;
        EXPECT_EQ(Value("Tolmi", "SaveLog"), "0") << c.what;
        std::vector<std::string> expected = {"new"};
        // The appended pattern comes first at the next load, followed by the earlier ones in
        // reverse.
        for (auto it = c.patterns.rbegin(); it != c.patterns.rend(); ++it) {
            expected.push_back(*it);
        }
        EXPECT_EQ(Load().input.patterns, expected) << c.what;
    }
    // The garbage stays in the file: nothing unread is thrown away.
    WriteIni(keep + garbage);
    MainWindowModel model = Load();
    SaveSettings(model, profile);
    // The size is compared instead of the content, because the save adds keys of its own around
    // the old bytes.
    EXPECT_GE(TempDir::Read(IniHost()).size(), garbage.size());
    EXPECT_EQ(Value("Other", "Keep"), "this");
}

TEST_F(SettingsTest, DuplicateSectionsAndKeysStillReadAndSave) {
    WriteIni(
        "[Tolmi]\r\nSearchDir1=first\r\nSearchDir1=second\r\n[Window]\r\nPosX=10\r\n"
        "[Tolmi]\r\nSearchDir2=third\r\nSaveLog=1\r\n[Other]\r\nKeep=this\r\n");
    MainWindowModel model = Load();
    ASSERT_FALSE(model.input.patterns.empty());
    // Which of the two duplicates is read is left open. What must hold is that the save and the
    // next load agree with that choice: the same number of patterns, with the former last one in
    // front.
    EXPECT_THAT(model.input.patterns.front(), ::testing::AnyOf("first", "second"));
    SaveSettings(model, profile);
    EXPECT_EQ(Value("Other", "Keep"), "this");
    MainWindowModel again = Load();
    EXPECT_EQ(again.input.patterns.size(), model.input.patterns.size());
    EXPECT_EQ(again.input.patterns.front(), model.input.patterns.back());
}

// A settings file that cannot be written: its directory is a regular file, or the
// settings path is a directory. Reading gives the defaults; the save changes nothing.
TEST_F(SettingsTest, UnwritableSettingsFile) {
    tmp.File("c/TOOLS/plain", "not a directory");
    tmp.Dir("c/TOOLS/tolmi.ini");
    for (const char* dir : {"C:\\TOOLS\\plain", "C:\\TOOLS"}) {
        MainWindowModel model = NewModel();
        // Forms the paths from a directory that differs on each round. It runs before the readers,
        // which get just the model and the profile and so find the file through the model.
        FormProgramDirectory(model, dir);
        FindWindowsDirectory(model, fs);
        ReadWindowPosition(model, profile);
        ReadOptionSettings(model, profile);
        ReadBackupSettings(model, profile);
        ReadEditorCommand(model, profile);
        ReadLogFileName(model, profile);
        LoadPatternList(model, profile);
        EXPECT_EQ(model.paths.backupExtension, "BAK");
        EXPECT_THAT(model.input.patterns, ElementsAre("c:\\windows\\*.ini"));
        // Makes sure that the save has something to write, so that the attempt really reaches the
        // file that cannot be written.
        model.options.logAtStop = true;
        model.paths.editorChanged = true;
        SaveSettings(model, profile);
    }
    EXPECT_EQ(TempDir::Read(tmp / "c/TOOLS/plain"), "not a directory");
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "c/TOOLS/tolmi.ini"));
    // The directory must also be empty, which rules out a stray file left inside it by the failed
    // save.
    EXPECT_TRUE(std::filesystem::is_empty(tmp / "c/TOOLS/tolmi.ini"));
}

// Twenty real copies, each loading the shared file with its own instance count and then
// closing at the same moment. Every key must hold the value of one of them, written once.
TEST_F(SettingsTest, TwentyCopiesClosingAtOnce) {
    WriteIni(
        "[Window]\r\nPosX=300\r\nPosY=200\r\n[Tolmi]\r\nSearchDir1=c:\\a\\*.ini\r\n"
        "SearchDir2=c:\\b\\*.ini\r\n[Other]\r\nKeep=this\r\n");
    constexpr int kCopies = 20;
    // Two pipes keep the processes in step: the copies report on ready that they have loaded, and
    // go holds them back until the parent closes its write end.
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const std::string tool = std::string(TOLMI_TOOLS_DIR) + "/settings_closer";
    const std::string cDir = tmp / "c";
    std::vector<pid_t> pids;
    for (int id = 1; id <= kCopies; ++id) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The copy waits on its standard input and reports on its standard output, so the pipe
        // ends it uses are put in those places.
        posix_spawn_file_actions_adddup2(&actions, go[0], 0);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 1);
        // If a copy kept the write end of go open, closing it in the parent would not bring end of
        // input to the copies and they would go on waiting.
        posix_spawn_file_actions_addclose(&actions, go[1]);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        std::string idText = std::to_string(id);
        // posix_spawn takes an array of non-const pointers ended by a null pointer, although it
        // does not change the strings. The id doubles as the instance count, so copy 1 is the
        // first copy.
        std::vector<char*> argv = {const_cast<char*>(tool.c_str()), const_cast<char*>(cDir.c_str()),
                                   const_cast<char*>(idText.c_str()), nullptr};
        pid_t pid = 0;
        int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
        // Destroyed before the check, because a failing ASSERT leaves the test at once. The error
        // is in the return value, since posix_spawn does not report it through errno.
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(rc, 0) << tool;
        pids.push_back(pid);
    }
    // The parent gives up its write end so that the read below ends, instead of blocking for good,
    // if a copy dies without reporting.
    close(ready[1]);
    close(go[0]);
    // Every copy has read the file before any of them writes.
    int loaded = 0;
    char byte;
    while (loaded < kCopies && read(ready[0], &byte, 1) == 1) ++loaded;
    // Closing the last write end gives all waiting copies end of input at the same moment, which
    // starts their saves together.
    close(go[1]);
    EXPECT_EQ(loaded, kCopies);
    for (pid_t pid : pids) {
        int status = 0;
        // Waiting for each copy also makes sure that all saves are finished before the file is
        // examined.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    close(ready[0]);

    // Each copy stores values that carry its own number, so a mixed or half-written value would be
    // in none of these sets.
    std::set<std::string> editors, firstPatterns, secondPatterns;
    for (int id = 1; id <= kCopies; ++id) {
        editors.insert("editor" + std::to_string(id) + ".exe");
        firstPatterns.insert("c:\\copy" + std::to_string(id) + "\\2.ini");
        secondPatterns.insert("c:\\copy" + std::to_string(id) + "\\1.ini");
    }
    // Only the first copy writes the window position and the backup switches.
    EXPECT_EQ(Value("Window", "PosX"), "100");
    EXPECT_EQ(Value("Window", "PosY"), "101");
    EXPECT_EQ(Value("Tolmi", "BackupFlags"), "1000");
    EXPECT_THAT(Value("Tolmi", "SaveLog"), ::testing::AnyOf("0", "1"));
    EXPECT_THAT(Value("Tolmi", "BreakIcon"), ::testing::AnyOf("0", "1"));
    EXPECT_TRUE(editors.count(Value("Tolmi", "EditProgCmd"))) << Value("Tolmi", "EditProgCmd");
    // Each copy appends its pattern 1 and then its pattern 2, so number 2 comes first in the file.
    // The two keys are looked up separately, since they may come from different copies.
    EXPECT_TRUE(firstPatterns.count(Value("Tolmi", "SearchDir1")));
    EXPECT_TRUE(secondPatterns.count(Value("Tolmi", "SearchDir2")));
    // The shared patterns a and b are turned round behind the new ones. All copies write the same
    // text here, so the result does not depend on who came last.
    EXPECT_EQ(Value("Tolmi", "SearchDir3"), "c:\\b\\*.ini");
    EXPECT_EQ(Value("Tolmi", "SearchDir4"), "c:\\a\\*.ini");
    EXPECT_EQ(Value("Other", "Keep"), "this");

    auto lines = Lines();
    for (const char* key :
         {"Window/PosX", "Window/PosY", "Tolmi/SaveLog", "Tolmi/BreakIcon", "Tolmi/BackupFlags",
          "Tolmi/EditProgCmd", "Tolmi/SearchDir1", "Tolmi/SearchDir2", "Tolmi/SearchDir3",
          "Tolmi/SearchDir4", "Other/Keep"}) {
        EXPECT_EQ(lines.count(key), 1u) << key;
    }
    // Two position keys, two switches, the backup flags, the editor, four patterns and Keep make
    // 11. Any additional line would mean a key written twice or one that no copy had reason to
    // write.
    EXPECT_EQ(lines.size(), 11u);
    EXPECT_EQ(Load().input.patterns.size(), 4u);
}

}  // namespace
}  // namespace tolmi
