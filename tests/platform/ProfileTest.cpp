/*
 * Exercises the reading and writing of INI-style profile files at two levels: ProfileFile directly
 * on host paths, then Profile on DOS paths that a FileSystem maps through a drive table. The
 * table-driven tests put exact bytes on disk, make one Read or Write call per row and compare the
 * value or the whole file. The later write tests add failing targets, symbolic links, competing
 * processes and killed writers, and list the directory afterwards so that a leftover temporary
 * file shows up. Each test works in its own TempDir. The concurrency and kill tests also need the
 * profile_writer program in TOLMI_TOOLS_DIR.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Profile.h"
#include "platform/ProfileFile.h"
#include "tests/FileSizeLimit.h"
#include "tests/InChild.h"
#include "tests/TempDir.h"
#include "tests/platform/ChildProcess.h"

namespace tolmi {
namespace {

using testing::ChildProcess;
using testing::FileSizeLimit;
using testing::TempDir;

// The count is in copies of s, not bytes: Repeat(kA, 5) is 10 bytes long because kA takes two. A
// count of zero or less gives an empty string.
std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Folding case byte by byte would turn this into \x83\x61, another character. One read case asks
// for that other name and must find nothing.
const std::string kA = "\x83\x41";    // ア: its trail byte is the letter A
const std::string kHyo = "\x95\x5C";  // 表: its trail byte is a backslash

// Names that start with a dot are listed too, so a hidden temporary file left by a write makes the
// comparison fail.
std::vector<std::string> DirectoryEntries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    // The directory iterator promises no order, so without the sort a comparison with a fixed list
    // could fail at random.
    std::sort(names.begin(), names.end());
    return names;
}

// Reads through a real file, then cuts to the room the way the profile service does.
struct ReadCase {
    // Only labels the failing row through SCOPED_TRACE; it has no part in the check.
    const char* name;
    std::string content;
    std::string section;
    std::string key;
    std::optional<std::string> expected;  // nullopt: the key counts as missing
};

// Pins the lookup rules. Names match without regard to ASCII case, and the first matching section
// and the first matching key win, even when a later duplicate section holds a key the first one
// lacks. A value loses its outer blanks and then at most one pair of matching quotes, so ""x""
// reads as "x" with one pair left. Brackets are looked for character by character: in [\x81] the
// lead byte takes the ] as its trail byte, so the name \x81 is not found.
TEST(ProfileFileTest, ReadsValuesAsWindowsDoes) {
    const std::string longValue(100 * 1024, 'x');
    // Two rows contain NUL bytes and pass an explicit length, 22 and 15, since a string built from
    // a bare literal would stop at the first NUL. Those lengths must be recounted if the literals
    // change. In the 15-byte row the value ends at the NUL before its closing quote, so the
    // opening quote has no partner and stays: "ab.
    const std::vector<ReadCase> cases = {
        {"names ignore case", "[SeCtIoN]\r\nKeY=v\r\n", "section", "kEY", "v"},
        {"double-byte names match exactly", "[" + kA + "]\r\nk=1\r\n", kA, "k", "1"},
        {"a trail byte is not lower-cased", "[" + kA + "]\r\nk=1\r\n", "\x83\x61", "k",
         std::nullopt},
        {"blanks around names and values", "  [ S ]  \r\n \t key \t=\t a b \t\r\n", "s", "key",
         "a b"},
        {"blanks around the requested names", "[s]\r\nk=1\r\n", " s ", "\tk ", "1"},
        {"first section wins", "[s]\r\nk=1\r\n[S]\r\nk=2\r\nj=3\r\n", "s", "k", "1"},
        {"later duplicate section is not searched", "[s]\r\nk=1\r\n[S]\r\nj=3\r\n", "s", "j",
         std::nullopt},
        {"first key wins", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "1"},
        {"missing file content", "", "s", "k", std::nullopt},
        {"missing section", "[t]\r\nk=1\r\n", "s", "k", std::nullopt},
        {"missing key", "[s]\r\nj=1\r\n[t]\r\nk=2\r\n", "s", "k", std::nullopt},
        {"key before every section", "k=1\r\n[s]\r\n", "s", "k", std::nullopt},
        {"empty value", "[s]\r\nk=\r\n", "s", "k", ""},
        {"blank value", "[s]\r\nk=  \t\r\n", "s", "k", ""},
        {"value holding =", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
        {"comment lines", "[s]\r\n;k=1\r\n  ; k=2\r\nk=3\r\n", "s", "k", "3"},
        {"line without = is no key", "[s]\r\nk\r\nk=5\r\n", "s", "k", "5"},
        {"double quotes removed", "[s]\r\nk=\"a b\"\r\n", "s", "k", "a b"},
        {"single quotes removed", "[s]\r\nk='x'\r\n", "s", "k", "x"},
        {"one pair only", "[s]\r\nk=\"\"x\"\"\r\n", "s", "k", "\"x\""},
        {"unmatched quote kept", "[s]\r\nk=\"x\r\n", "s", "k", "\"x"},
        {"lone quote kept", "[s]\r\nk=\"\r\n", "s", "k", "\""},
        {"mixed quotes kept", "[s]\r\nk=\"x'\r\n", "s", "k", "\"x'"},
        {"CR line ends", "[s]\rj=1\rk=2\r", "s", "k", "2"},
        {"LF line ends", "[s]\nj=1\nk=2\n", "s", "k", "2"},
        {"mixed line ends", "[s]\r\nj=1\rk=2\n", "s", "k", "2"},
        {"no final line end", "[s]\r\nk=2", "s", "k", "2"},
        {"a section header without ] opens its section", "[s \r\nk=1\r\n", "s", "k", "1"},
        {"a section name ends at the first ]", "[a]b]\r\nk=1\r\n", "a", "k", "1"},
        {"a section name never holds a ]", "[a]b]\r\nk=1\r\n", "a]b", "k", std::nullopt},
        {"a trail byte ] closes nothing", "[\x81]\r\nk=1\r\n", "\x81", "k", std::nullopt},
        {"a trail byte ] is part of the name", "[" + kA + "\x83\x5D]x]\r\nk=1\r\n", kA + "\x83\x5D",
         "k", "1"},
        {"a vertical tab is a blank", "[\vs\v]\r\n\vk\v=\vv\v\r\n", "s", "k", "v"},
        {"trail byte backslash in a value", "[s]\r\nk=c:\\" + kHyo + "\r\n", "s", "k",
         "c:\\" + kHyo},
        {"garbage bytes and NUL",
         std::string("\xff\x00\x01\r\n[s]\r\n\x81=\x00\xfe\r\nk=ok\r\n", 22), "s", "k", "ok"},
        {"a value ends at a NUL byte",
         std::string("[s]\r\nk=\"ab\x00"
                     "c\"\r\n",
                     15),
         "s", "k", "\"ab"},
        {"value after a 100 KiB line", "[s]\r\nlong=" + longValue + "\r\nk=after", "s", "k",
         "after"},
        {"a 100 KiB value", "[s]\r\nlong=" + longValue + "\r\n", "s", "long", longValue},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row reuses the name case.ini, so the content of the row before has to be replaced
        // completely.
        std::string path = dir.File("case.ini", c.content);
        EXPECT_EQ(ProfileFile(path).Read(c.section, c.key), c.expected);
    }
    // A file that does not exist and a path that is a directory both count as a missing key, not
    // as an error the caller must handle.
    EXPECT_EQ(ProfileFile(dir / "missing.ini").Read("s", "k"), std::nullopt);
    EXPECT_EQ(ProfileFile(dir.Dir("adirectory")).Read("s", "k"), std::nullopt);
}

// The number is decimal, with an optional sign directly before the digits, and parsing stops at
// the first character that does not fit. So 0x10 gives 0, 007 gives 7 and not an octal reading,
// and "- 5" gives 0 because of the blank after the sign. Text without a number gives 0, and a
// number too large for long is clamped to LONG_MAX or LONG_MIN.
TEST(ProfileFileTest, LeadingNumber) {
    struct Case {
        const char* value;
        long expected;
    };
    const Case cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {"-120", -120},
        {"", 0},
        {"+5", 5},
        {"- 5", 0},
        {"0x10", 0},
        {"007", 7},
        {"1 2", 1},
        {"-", 0},
        {"99999999999999999999999", LONG_MAX},
        {"-99999999999999999999999", LONG_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProfileFile::LeadingNumber(c.value), c.expected) << c.value;
    }
}

// One write and its full result: "after" is the entire file byte for byte, so a change to any line
// the write should have left alone fails the row.
struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    std::string section;
    std::string key;
    std::string value;
    std::string after;
};

// Pins the layout rules. A replaced line keeps the spelling of its key and its own line end but
// drops the blanks around the name and value: "  Key = old  " becomes "Key=new" although the
// caller asked for "key". An added line ends in CR LF whatever the rest of the file uses. A new
// section is set off by one blank line unless the file already ends with one. A value that starts
// and ends with the same quote is wrapped in another pair, because Read strips one.
TEST(ProfileFileTest, WritesChangeOnlyWhatTheyMust) {
    const std::string longLine = "; " + std::string(100 * 1024, 'y') + "\r\n";
    // The length 8 keeps the NUL in the string; without it only the first byte would remain and
    // the row would no longer test binary junk.
    const std::string garbage("\xff\x00junk\r\n", 8);
    const std::vector<WriteCase> cases = {
        {"creates the file", std::nullopt, "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"empty file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"a replaced value leaves nothing of the old one", "; c\r\n[S]\r\n  Key = old  \r\nz=1\n",
         "s", "key", "new", "; c\r\n[S]\r\nKey=new\r\nz=1\n"},
        {"blanks after an old value go with it", "[Tolmi]\r\nSearchDir2=c:\\a\\*.ini   \r\n",
         "Tolmi", "SearchDir2", "c:\\windows\\*.ini",
         "[Tolmi]\r\nSearchDir2=c:\\windows\\*.ini\r\n"},
        {"a value's own blanks are written once", "[Window]\r\nPosX=24 \r\n", "Window", "PosX",
         "24 ", "[Window]\r\nPosX=24 \r\n"},
        {"a replaced last line gets its line end", "[a]\r\nk=1", "a", "k", "2", "[a]\r\nk=2\r\n"},
        {"a quoted value gets one pair more", "", "Tolmi", "EditProgCmd", "\"/opt/My Editor/ed\"",
         "[Tolmi]\r\nEditProgCmd=\"\"/opt/My Editor/ed\"\"\r\n"},
        {"single quotes too", "", "a", "k", "'x'", "[a]\r\nk=\"'x'\"\r\n"},
        {"a quote at one end only is written as it is", "", "a", "k", "\"/opt/ed\" -n#line",
         "[a]\r\nk=\"/opt/ed\" -n#line\r\n"},
        {"replaces an empty value", "[s]\r\nk=  \r\n", "s", "k", "v", "[s]\r\nk=v\r\n"},
        {"replaces with an empty value", "[s]\r\nk=v\r\n", "s", "k", "", "[s]\r\nk=\r\n"},
        {"replaces in the first section only", "[a]\r\n[A]\r\nk=1\r\n", "a", "k", "2",
         "[a]\r\nk=2\r\n[A]\r\nk=1\r\n"},
        {"new key after the last key line", "[a]\r\nx=1\r\n; note\r\n\r\n[b]\r\ny=2", "a", "k", "v",
         "[a]\r\nx=1\r\nk=v\r\n; note\r\n\r\n[b]\r\ny=2"},
        {"new key in a section without keys", "[a]\n[b]\n", "a", "k", "v", "[a]\nk=v\r\n[b]\n"},
        {"new key after a last line without end", "[a]\r\nx=1", "a", "k", "v",
         "[a]\r\nx=1\r\nk=v\r\n"},
        {"new section at the end", "[a]\r\nx=1\r\n", "b", "k", "v",
         "[a]\r\nx=1\r\n\r\n[b]\r\nk=v\r\n"},
        {"new section after a last line without end", "[a]\nx=1", "b", "k", "v",
         "[a]\nx=1\r\n\r\n[b]\r\nk=v\r\n"},
        {"new section after a blank last line", "[a]\r\n\r\n", "b", "k", "v",
         "[a]\r\n\r\n[b]\r\nk=v\r\n"},
        {"CR line ends stay", "[a]\rx=1\r", "a", "x", "2", "[a]\rx=2\r"},
        {"value cut at CR or LF", "[a]\r\n", "a", "k", "good\r\n[evil]\r\nx=1",
         "[a]\r\nk=good\r\n"},
        {"value cut at LF", "[a]\r\n", "a", "k", "one\ntwo", "[a]\r\nk=one\r\n"},
        {"names as written when created", "", "Tolmi", "SearchDir1", "c:\\" + kHyo + "\\*.ini",
         "[Tolmi]\r\nSearchDir1=c:\\" + kHyo + "\\*.ini\r\n"},
        {"garbage and comments stay", garbage + "[a]\r\n;c=1\r\nk=1\r\n", "a", "k", "2",
         garbage + "[a]\r\n;c=1\r\nk=2\r\n"},
        {"a 100 KiB line stays", longLine + "[a]\r\nk=1", "a", "k", "2",
         longLine + "[a]\r\nk=2\r\n"},
        {"same value leaves the bytes", "[a]\nk = 1 \n", "a", "k", "1", "[a]\nk = 1 \n"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir / "case.ini";
        // The row before left its file here, and a row whose "before" is nullopt needs the file to
        // be absent.
        std::filesystem::remove(path);
        if (c.before) dir.File("case.ini", *c.before);
        EXPECT_TRUE(ProfileFile(path).Write(c.section, c.key, c.value));
        EXPECT_EQ(TempDir::Read(path), c.after);
        // Besides the right bytes, a successful write must leave no temporary or lock file next to
        // the profile.
        EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"case.ini"});
    }
}

// Mixes sections and letter case across several writes to one file, then checks both the values
// and the layout.
TEST(ProfileFileTest, WrittenValuesReadBack) {
    TempDir dir;
    ProfileFile file(dir / "t.ini");
    const std::string dbcs = Repeat(kA, 10) + kHyo;
    ASSERT_TRUE(file.Write("Window", "PosX", "-120"));
    ASSERT_TRUE(file.Write("Tolmi", "EditProgCmd", dbcs));
    // The section already exists as [Window], so the key joins it there, after PosX, although
    // [Tolmi] was added in between. The new key keeps the caller's spelling, posy.
    ASSERT_TRUE(file.Write("window", "posy", "200"));
    EXPECT_EQ(file.Read("WINDOW", "posx"), "-120");
    EXPECT_EQ(file.Read("Window", "PosY"), "200");
    EXPECT_EQ(file.Read("Tolmi", "EditProgCmd"), dbcs);
    EXPECT_EQ(TempDir::Read(file.HostPath()),
              "[Window]\r\nPosX=-120\r\nposy=200\r\n\r\n[Tolmi]\r\nEditProgCmd=" + dbcs + "\r\n");
}

// What the program writes is what it reads at the next start, and writing the same again
// leaves the file as it is.
TEST(ProfileFileTest, ValuesRoundTripExactly) {
    TempDir dir;
    ProfileFile file(dir / "t.ini");
    const std::string values[] = {
        "\"/opt/My Editor/ed\"",   "\"/opt/My Editor/ed\" -n#line", "'quoted'", "\"\"", "\"", "24",
        "c:\\" + kHyo + "\\*.ini",
    };
    // The passes share one file, so each value also replaces the one before it, including quoted
    // values of other lengths.
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(file.Write("Tolmi", "EditProgCmd", value));
        EXPECT_EQ(file.Read("Tolmi", "EditProgCmd"), value);
        const std::string bytes = TempDir::Read(file.HostPath());
        // A writer that compared the new value with the raw line instead of the value as read
        // could add another pair of quotes on each call; repeated writes would make that growth
        // visible.
        for (int again = 0; again < 3; ++again)
            ASSERT_TRUE(file.Write("Tolmi", "EditProgCmd", value));
        EXPECT_EQ(TempDir::Read(file.HostPath()), bytes);
    }
}

// Write returns false for a name that Read could not find again, and leaves the file alone. A key
// x=y would read back as key x, a line break would split the line, a leading ; would make a
// comment and [x] would look like a section header. An empty section name is refused as well.
TEST(ProfileFileTest, RefusesNamesThatCouldNotBeReadBack) {
    TempDir dir;
    std::string path = dir.File("t.ini", "[a]\r\nk=1\r\n");
    ProfileFile file(path);
    EXPECT_FALSE(file.Write("a", "x=y", "1"));
    EXPECT_FALSE(file.Write("a", "x\r\ny", "1"));
    EXPECT_FALSE(file.Write("a", ";x", "1"));
    EXPECT_FALSE(file.Write("a", "[x]", "1"));
    EXPECT_FALSE(file.Write("", "k", "1"));
    EXPECT_FALSE(file.Write("a\nb", "k", "1"));
    // A header ends at its first real "]", and a lone lead byte at the end of a name would
    // swallow the "]": neither could be found again, and every write would add a section.
    std::string error;
    EXPECT_FALSE(file.Write("a]b", "k", "1", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(file.Write("ab\x81", "k", "1"));
    EXPECT_FALSE(file.Write(kA + "\x81", "k", "1"));
    // None of the refused writes may have touched the file, not even to add an empty section.
    EXPECT_EQ(TempDir::Read(path), "[a]\r\nk=1\r\n");
    // A "]" that is a trail byte is part of a name that reads back.
    ASSERT_TRUE(file.Write(kA + "\x83\x5D", "k", "2"));
    // The second write has to find the section made by the first. If it added a duplicate section
    // instead, Read would still return 2, since the first section wins.
    ASSERT_TRUE(file.Write(kA + "\x83\x5D", "k", "3"));
    EXPECT_EQ(file.Read(kA + "\x83\x5D", "k"), "3");
}

// Covers targets that cannot be written: a plain file used as a directory, a parent directory that
// does not exist and is not created, a directory in place of the file, and a symbolic link to
// nothing. Each must return false.
TEST(ProfileFileTest, FailedWritesLeaveNothingBehind) {
    TempDir dir;
    std::string plain = dir.File("plain", "not a directory");
    EXPECT_FALSE(ProfileFile(plain + "/t.ini").Write("a", "k", "1"));
    EXPECT_FALSE(ProfileFile(dir / "nodir/t.ini").Write("a", "k", "1"));
    EXPECT_FALSE(ProfileFile(dir.Dir("isdir")).Write("a", "k", "1"));
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_FALSE(ProfileFile(dir / "dangling").Write("a", "k", "1"));
    // The write through the dangling link must not have created the file the link names.
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
    EXPECT_EQ(TempDir::Read(plain), "not a directory");
}

// A full disk, made with a file size limit in a child process: the writer must report the
// failure, keep the old file and remove its temporary file.
TEST(ProfileFileTest, FullDiskKeepsTheOriginal) {
    TempDir dir;
    const std::string original = "; keep me\r\n[a]\r\nk=1\r\n";
    std::string path = dir.File("t.ini", original);
    std::string created = dir / "new.ini";
    // The limit would also hit whatever else the test process writes, so it is confined to a
    // child. The child can only hand back a number, hence the result is folded into an exit code:
    // 0 when both writes reported failure, 1 when either claimed success.
    int rc = testing::InChild([&] {
        FileSizeLimit full(16);
        // One write replaces an existing file and the other creates a new one. The 4096-byte value
        // is far past the limit of 16 in both.
        bool replaced = ProfileFile(path).Write("a", "k", std::string(4096, 'z'));
        bool made = ProfileFile(created).Write("a", "k", std::string(4096, 'z'));
        return replaced || made ? 1 : 0;
    });
    EXPECT_EQ(rc, 0) << "a write past the size limit reported success";
    EXPECT_EQ(TempDir::Read(path), original);
    // Listing only t.ini shows two things: new.ini was not left half made, and neither write left
    // its temporary file.
    EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"t.ini"});
}

// A new file renamed over the old name would by itself turn a link into a plain file and lose the
// permission bits. Writing through the link must change the file it points to and keep both the
// link and mode 0640.
TEST(ProfileFileTest, ReplaceKeepsModeAndLinks) {
    TempDir dir;
    std::string real = dir.File("real/t.ini", "[a]\r\nk=1\r\n");
    ::chmod(real.c_str(), 0640);
    std::filesystem::create_symlink(real, dir / "link.ini");
    ASSERT_TRUE(ProfileFile(dir / "link.ini").Write("a", "k", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
    EXPECT_EQ(TempDir::Read(real), "[a]\r\nk=2\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions with the setuid, setgid and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(DirectoryEntries(dir / "real"), std::vector<std::string>{"t.ini"});
}

// Twenty writer processes released at once on one file: every key lands exactly once,
// the lines nobody changed stay, and the key they all write holds one of their values.
TEST(ProfileFileTest, ConcurrentWritersLoseNothing) {
    TempDir dir;
    const std::string header = "; shared settings\r\n[Tolmi]\r\nSaveLog=0\r\n";
    std::string path = dir.File("tolmi.ini", header);
    const std::string tool = std::string(TOLMI_TOOLS_DIR) + "/profile_writer";
    constexpr int kWriters = 20;
    constexpr int kKeysEach = 5;
    std::vector<std::unique_ptr<ChildProcess>> writers;
    std::set<std::string> sameValues;
    for (int w = 0; w < kWriters; ++w) {
        // With --wait-stdin a writer holds back until its input closes, so the slow business of
        // starting processes does not spread the writes out.
        std::vector<std::string> argv = {tool, "--wait-stdin", path, "Tolmi"};
        for (int k = 0; k < kKeysEach; ++k) {
            argv.push_back("Key" + std::to_string(w) + "_" + std::to_string(k));
            // Values are distinct for every key as long as kKeysEach stays at 100 or less: writer
            // 3, key 2 gets "value 302".
            argv.push_back("value " + std::to_string(w * 100 + k));
        }
        argv.push_back("Same");
        argv.push_back("from " + std::to_string(w));
        sameValues.insert("from " + std::to_string(w));
        writers.push_back(std::make_unique<ChildProcess>(argv));
        ASSERT_TRUE(writers.back()->Started());
    }
    // Closing every input before waiting for any writer is what makes them compete. Closing and
    // waiting in a single loop would run them one after another.
    for (auto& w : writers) w->CloseInput();
    for (auto& w : writers) EXPECT_EQ(w->Wait(), 0);

    std::string content = TempDir::Read(path);
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" test.
    EXPECT_EQ(content.rfind(header, 0), 0u) << "the first lines changed";
    ProfileFile file(path);
    for (int w = 0; w < kWriters; ++w) {
        for (int k = 0; k < kKeysEach; ++k) {
            std::string key = "Key" + std::to_string(w) + "_" + std::to_string(k);
            EXPECT_EQ(file.Read("Tolmi", key), "value " + std::to_string(w * 100 + k));
            // Read stops at the first match and would hide a doubled key, so the raw text is
            // searched as well. The line end before and the = after keep a longer key name from
            // matching.
            std::size_t first = content.find("\r\n" + key + "=");
            ASSERT_NE(first, std::string::npos) << key;
            EXPECT_EQ(content.find("\r\n" + key + "=", first + 1), std::string::npos) << key;
        }
    }
    std::optional<std::string> same = file.Read("Tolmi", "Same");
    ASSERT_TRUE(same);
    // Which writer comes last is not determined, so any of the values is accepted, but a mixture
    // of two is not.
    EXPECT_TRUE(sameValues.count(*same)) << *same;
    std::size_t firstSame = content.find("\r\nSame=");
    EXPECT_EQ(content.find("\r\nSame=", firstSame + 1), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t p = content.find("\r\n"); p != std::string::npos;
         p = content.find("\r\n", p + 2)) {
        ++lines;
    }
    // 3 header lines, 20 * 5 = 100 separate keys and the one shared key make 104. A higher count
    // means a doubled or stray line, a lower one a lost write.
    EXPECT_EQ(lines, 3u + kWriters * kKeysEach + 1);
    EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"tolmi.ini"});
}

// Writers killed at many moments leave the temporary files of their unfinished writes
// behind. The next write removes every one that no live writer holds, and keeps the one a
// writer holds (locked) while it writes.
TEST(ProfileFileTest, KilledWritersLeaveNoTemporaryFilesForEver) {
    TempDir dir;
    const std::string path = dir.File("tolmi.ini", "[Tolmi]\r\nSaveLog=0\r\n");
    std::vector<std::string> argv = {std::string(TOLMI_TOOLS_DIR) + "/profile_writer", path,
                                     "Tolmi"};
    // 300 keys with 200-byte values give the writer plenty of work, so that a kill has a fair
    // chance of landing inside a write.
    for (int k = 0; k < 300; ++k) {
        argv.push_back("Key" + std::to_string(k));
        argv.push_back(std::string(200, 'v'));
    }
    // Counts the directory entries other than the profile itself.
    auto temporaries = [&] {
        int n = 0;
        for (const std::string& name : DirectoryEntries(dir.path())) n += name != "tolmi.ini";
        return n;
    };
    // Each writer removes what the one before left, so kill until one is left.
    for (int round = 0; round < 300 && temporaries() == 0; ++round) {
        ChildProcess writer(argv);
        ASSERT_TRUE(writer.Started());
        // The delay runs from 1000 to 1000 + 700 * 29 = 21300 microseconds and starts over every
        // 30 rounds, so kills fall at different points whatever the speed of the machine.
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + 700 * (round % 30)));
        writer.Kill();
        // Waiting makes sure the killed process is really gone before the loop condition counts
        // files, and that it holds no lock any more.
        writer.Wait();
    }
    // Without a leftover the rest would prove nothing, so the test fails here instead of passing
    // by luck.
    ASSERT_GT(temporaries(), 0) << "no kill landed inside a write";

    // The name has the form the cleanup looks for: a dot, the profile's name, and a suffix. The
    // second write below relies on that, as it must remove this very file once it is unlocked.
    const std::string live = dir.File(".tolmi.ini.Live01", "being written");
    int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the open file description, so it also conflicts with a separate open
    // in this same process. The test can therefore play the live writer without a second process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(ProfileFile(path).Write("Tolmi", "After", "1"));
    EXPECT_EQ(DirectoryEntries(dir.path()),
              (std::vector<std::string>{".tolmi.ini.Live01", "tolmi.ini"}));
    ::close(held);

    // Closing the descriptor released the lock, so the same file now counts as abandoned and this
    // write must remove it.
    ASSERT_TRUE(ProfileFile(path).Write("Tolmi", "After", "2"));
    EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"tolmi.ini"});
    EXPECT_EQ(ProfileFile(path).Read("Tolmi", "After"), "2");
    // The key from before the kills is still there: an interrupted write must not damage the
    // profile.
    EXPECT_EQ(ProfileFile(path).Read("Tolmi", "SaveLog"), "0");
}

}  // namespace
}  // namespace tolmi

namespace tolmi {
namespace {

// The profile service on DOS paths through the drive table.
class ProfileTest : public ::testing::Test {
  protected:
    // The order of these members matters: fs is built from dir and profile from fs, and they are
    // destroyed in the reverse order.
    TempDir dir;
    FileSystem fs{dir.Drives()};
    Profile profile{fs};
};

// The room counts bytes, and a double-byte character that does not fit whole is left out. With
// room 4, "a" and two characters would need 5 bytes, so Odd gives 3 bytes, while Even fits two
// characters exactly. With room 79 it is the other way round: Odd fills 1 + 39 * 2 = 79 bytes and
// Even stops at 78. Room 500 exceeds both values, 201 and 200 bytes, and returns them uncut.
TEST_F(ProfileTest, CutsToTheRoomWithoutHalfACharacter) {
    const std::string odd = "a" + Repeat(kA, 100);  // double-byte characters at odd offsets
    const std::string even = Repeat(kA, 100);
    // The calls below spell the path, section and key in other letter cases than the file on disk,
    // so the lookup through the drive table is tested along the way.
    dir.File("c/Tolmi/TOLMI.INI", "[Tolmi]\r\nOdd=" + odd + "\r\nEven=" + even + "\r\n");
    struct Case {
        std::size_t room;
        std::string odd;
        std::string even;
    };
    const Case cases[] = {
        {0, "", ""},
        {3, "a" + kA, kA},
        {4, "a" + kA, Repeat(kA, 2)},
        {12, "a" + Repeat(kA, 5), Repeat(kA, 6)},
        {79, "a" + Repeat(kA, 39), Repeat(kA, 39)},
        {179, "a" + Repeat(kA, 89), Repeat(kA, 89)},
        {500, odd, even},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(
            profile.GetPrivateProfileString("tolmi", "odd", "", c.room, "c:\\tolmi\\tolmi.ini"),
            c.odd);
        EXPECT_EQ(
            profile.GetPrivateProfileString("Tolmi", "Even", "", c.room, "C:\\TOLMI\\tolmi.ini"),
            c.even);
        EXPECT_EQ(
            profile.GetPrivateProfileString("Tolmi", "None", odd, c.room, "C:\\TOLMI\\tolmi.ini"),
            c.odd)
            << "the default is cut the same way";
    }
}

// The default stands in when the file, the drive, the section or the key is missing. For integers
// it also stands in for an empty value, while the string call returns that empty value as it is.
TEST_F(ProfileTest, DefaultsWhenFileSectionOrKeyIsMissing) {
    dir.File("c/tolmi.ini",
             "[Window]\r\nPosX=-120\r\nPosY=12abc\r\nBad=abc\r\nEmpty=\r\n"
             "Blank=  \r\nQuotes=\"\"\r\n");
    const std::string path = "C:\\tolmi.ini";
    EXPECT_EQ(profile.GetPrivateProfileInt("Window", "PosX", 5, path), -120);
    EXPECT_EQ(profile.GetPrivateProfileInt("Window", "PosY", 5, path), 12);
    // The key has text but no leading digits, and that counts as the number 0, not as a missing
    // value.
    EXPECT_EQ(profile.GetPrivateProfileInt("Window", "Bad", 5, path), 0);
    // Present but empty holds no number: the default, as Windows gives it.
    EXPECT_EQ(profile.GetPrivateProfileInt("Window", "Empty", 5, path), 5);
    EXPECT_EQ(profile.GetPrivateProfileInt("Window", "Blank", 5, path), 5);
    // Once the pair of quotes is stripped nothing is left, so this behaves like the empty value.
    EXPECT_EQ(profile.GetPrivateProfileInt("Window", "Quotes", 5, path), 5);
    EXPECT_EQ(profile.GetPrivateProfileInt("Window", "Missing", 5, path), 5);
    EXPECT_EQ(profile.GetPrivateProfileInt("Other", "PosX", 5, path), 5);
    EXPECT_EQ(profile.GetPrivateProfileInt("Window", "PosX", 5, "C:\\none.ini"), 5);
    EXPECT_EQ(profile.GetPrivateProfileInt("Window", "PosX", 5, "Q:\\tolmi.ini"), 5);
    EXPECT_EQ(profile.GetPrivateProfileString("Window", "Empty", "dflt", 10, path), "");
    EXPECT_EQ(profile.GetPrivateProfileString("Window", "Missing", "dflt", 10, path), "dflt");
    // A default loses its trailing blanks, never its leading ones.
    EXPECT_EQ(profile.GetPrivateProfileString("Window", "Missing", "  dflt  ", 10, path), "  dflt");
    // The key exists, so its empty value wins and the default is not used, trimmed or otherwise.
    EXPECT_EQ(profile.GetPrivateProfileString("Window", "Empty", "dflt  ", 10, path), "");
    EXPECT_EQ(profile.GetPrivateProfileString("Window", "PosX", "", 10, "C:\\none\\x.ini"), "");
}

TEST_F(ProfileTest, WritesThroughDosPaths) {
    dir.Dir("c/Prog");
    // The directory is found without regard to case as c/Prog, and the new file gets the name as
    // the caller wrote it.
    EXPECT_TRUE(profile.WritePrivateProfileString("Tolmi", "SaveLog", "1", "c:\\PROG\\tolmi.ini"));
    EXPECT_EQ(TempDir::Read(dir / "c/Prog/tolmi.ini"), "[Tolmi]\r\nSaveLog=1\r\n");
    // TOLMI.INI must resolve to the existing tolmi.ini. On a case-sensitive host a literal lookup
    // would create a second file and leave the first one at 1.
    EXPECT_TRUE(profile.WritePrivateProfileString("Tolmi", "SaveLog", "0", "C:\\prog\\TOLMI.INI"));
    EXPECT_EQ(TempDir::Read(dir / "c/Prog/tolmi.ini"), "[Tolmi]\r\nSaveLog=0\r\n");
    EXPECT_EQ(profile.GetPrivateProfileInt("TOLMI", "savelog", 7, "c:\\prog\\tolmi.ini"), 0);
    // Neither a missing directory nor a drive the table lacks is made up for the caller; the write
    // reports false.
    EXPECT_FALSE(profile.WritePrivateProfileString("Tolmi", "SaveLog", "1", "C:\\none\\tolmi.ini"));
    EXPECT_FALSE(profile.WritePrivateProfileString("Tolmi", "SaveLog", "1", "Q:\\tolmi.ini"));
}

// GetProfileString takes no path and reads WIN.INI in the Windows directory of drive C. While that
// file does not exist the default comes back, and the same Profile object sees the file as soon as
// it is there.
TEST_F(ProfileTest, GetProfileStringReadsWinIni) {
    EXPECT_EQ(profile.GetProfileString("Extensions", "txt", "none", 179), "none");
    dir.File("c/Windows/WIN.INI",
             "[windows]\r\nload=\r\n[Extensions]\r\ntxt=notepad.exe ^.txt\r\n");
    EXPECT_EQ(profile.GetProfileString("Extensions", "txt", "", 179), "notepad.exe ^.txt");
    // The room applies here too: the first 7 bytes of the value are "notepad".
    EXPECT_EQ(profile.GetProfileString("Extensions", "txt", "", 7), "notepad");
}

}  // namespace
}  // namespace tolmi
